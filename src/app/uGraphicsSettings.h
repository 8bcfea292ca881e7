#pragma once

// The alternative-graphics choice: key "AlternativeGraphics" in section "Graphics" of the main
// ini file, read and written straight in the file (it is needed before any settings object).
bool AlternativeGraphicsEnabled();
void SetAlternativeGraphicsEnabled(bool aValue);
