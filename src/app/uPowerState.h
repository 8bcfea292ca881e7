#pragma once

// Keeps the system awake while the program navigates: an inhibitor lock of the login manager
// ("sleep:idle", held as a file descriptor) with the reason "Quillmeres navigatie actief".
// Failures are logged only; navigation goes on without it.
void ApplyPreventSleep(bool aEnable);
bool PreventSleepActive();
