#pragma once

// The program's default font: every widget without a font of its own uses Roboto at 12 pixels.
// Initialize replaces the application font once (later calls do nothing until Finalize, which
// puts the font that was there before back).
void InitializeDefaultFont();
void FinalizeDefaultFont();
