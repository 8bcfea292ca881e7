#pragma once

// The kinds of message and question the program shows, the sounds that may go with them, and
// the answers a dialog or the notification bar gives back. The numbers of the answers are the
// ones callbacks and stored choices have always used (Yes 6, No 7), so they stay fixed.

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TAudioType { atNone, atBeep, atFile };

enum class TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrRetry = 4, mrYes = 6, mrNo = 7 };

// A message is shown and closes; a question waits for its answer.
inline bool IsQuestionType(TMsgDlgType aType) {
    return aType == TMsgDlgType::mtConfirmation || aType == TMsgDlgType::mtCustom;
}
