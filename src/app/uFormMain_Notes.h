#pragma once

// The main window's reaction to a note collection's visibility: the user's notes and the
// user layers are put on the chart as one marker group each when they first show, and their
// group follows the collection's visibility. Track notes belong to their track's page.

class TFrameMapNotes;
class TNoteCollection;

void ApplyNoteCollectionVisible(TFrameMapNotes& aNotes, TNoteCollection* aCollection);
