#pragma once

// Replacing a document on disk so that a crash or a power loss at any moment leaves it whole,
// either as it was or as it was saved.
//
// The new content goes to a temporary file "<name>.XXXXXX" beside the document (six random
// letters or digits). Commit() writes out what is buffered, syncs the temporary file to disk,
// optionally keeps the current document under a backup name (a hard link, or a copy where the
// file system has none, so the document never leaves its name), renames the temporary file
// over the document and syncs the folder. Until that rename the document is untouched; after
// it the new content is on disk. A failure at any step leaves the document as it was and
// removes the temporary file.
//
// A process that dies mid-save leaves its temporary file behind: RemoveStaleTemporaries()
// takes those away (at the next save of that document, or when a folder of documents is
// listed); nothing that lists documents should take such a file for one.
//
// Errors are the system's own reason ("No space left on device"), through ErrorText().
// One object per save, used by one thread; different objects may be used on different
// threads at once.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class TAtomicFile : public QIODevice {
public:
    explicit TAtomicFile(const QString& aFileName);
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;
    // Without a successful Commit() the document stays as it was and the temporary goes.
    ~TAtomicFile() override;

    // The document's name; once opened, for a symbolic link the file it points at.
    QString FileName() const { return fFileName; }
    // Before the document is replaced, its current content is kept under aBackupName
    // (replacing an older backup). Without a current document no backup is made.
    void SetBackupName(const QString& aBackupName) { fBackupName = aBackupName; }

    // Creates the temporary file; only QIODevice::WriteOnly is supported.
    bool open(OpenMode aMode) override;
    // Same as Cancel(): only Commit() replaces the document.
    void close() override;
    bool isSequential() const override { return true; }

    bool Commit();
    void Cancel();
    // Why the last step failed, as the system says it; empty when nothing failed.
    QString ErrorText() const { return fErrorText; }

protected:
    qint64 readData(char* aData, qint64 aMaxSize) override;
    qint64 writeData(const char* aData, qint64 aSize) override;

private:
    bool FlushBuffer();
    bool Fail(const QString& aWhat, int aErrno);
    bool MakeBackup();
    void RemoveTemporary();

    QString fFileName;
    QString fBackupName;
    QString fTempName;
    QString fErrorText;
    QByteArray fBuffer;
    int fFd = -1;
    bool fFailed = false;
};

// Writes aBytes as the new content of aFileName through a TAtomicFile. False on failure, with
// the system's reason in aError when given.
bool WriteFileAtomically(const QString& aFileName, const QByteArray& aBytes, QString* aError = nullptr);

// Copies aSource over aTarget through a TAtomicFile (the target is never missing or partly
// written). False on failure, with the reason in aError when given.
bool CopyFileAtomically(const QString& aSource, const QString& aTarget, QString* aError = nullptr);

// Gives aFrom the name aTo in one step, replacing a file of that name, and syncs the folder:
// at every moment the document is under exactly one of the two names. Both names must lie in
// one folder (one file system). False on failure, with the reason in aError when given.
bool RenameFileAtomically(const QString& aFrom, const QString& aTo, QString* aError = nullptr);

// True for a name a TAtomicFile of aDocumentName uses for its temporary file.
bool IsAtomicTemporaryOf(const QString& aName, const QString& aDocumentName);

// Removes the temporary files that saves of aFileName left behind when they died; returns how
// many were removed. Call it only where no save of that document is running.
int RemoveStaleTemporaries(const QString& aFileName);
// The same for every document in aFolder whose name ends in one of aSuffixes (".rte"), also
// for documents that no longer exist.
int RemoveStaleTemporariesIn(const QString& aFolder, const QStringList& aSuffixes);
