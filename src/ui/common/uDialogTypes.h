#pragma once

// The kinds of message and question the program shows, and the answers a dialog or the
// notification bar gives back. The numbers of the answers are the ones callbacks and stored
// choices have always used (Yes 6, No 7), so they stay fixed.

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// A message is shown and closes; a question waits for its answer.
inline bool IsQuestionType(TMsgDlgType aType) {
    return aType == TMsgDlgType::mtConfirmation || aType == TMsgDlgType::mtCustom;
}
