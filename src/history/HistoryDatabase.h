#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Thrown by the statements below: what failed.
struct HistoryFailure
{
    QSqlError error;
};

// The history's SQLite file, one connection at a time: opened with its schema brought up to date,
// and set aside under a dated name when it is damaged or belongs to another program, so that the
// history starts again instead of staying off. Every trouble is told as a Slovak reason.
class HistoryDatabase final
{
public:
    HistoryDatabase(const QString &path, int busyTimeoutMs);
    ~HistoryDatabase();
    Q_DISABLE_COPY_MOVE(HistoryDatabase)

    const QString &Path() const { return path; }

    // Opens the database: an empty text, or why not.
    QString Open();
    void Close();
    // Sets a file found damaged only after opening aside and opens a new one: an empty text, or
    // why not. The notice tells where the file went.
    QString ReopenDamaged();
    // The notice of a file set aside, once.
    QString TakeNotice();

    QSqlQuery Exec(const QString &statement);
    QSqlQuery Prepared(const QString &statement);
    static void Run(QSqlQuery &query);
    void Rollback();

    static bool IsDamage(const QSqlError &error);
    static QString Reason(const QSqlError &error);

private:
    enum class Trouble
    {
        None,
        Busy,    // the file is locked by another connection
        Damaged, // not a database, or a damaged one
        Foreign, // a database of another program or of another layout
        Other,
    };

    QString TryOpen();
    QString CreateFile();
    void MakeJournalsWritable();
    int Pragma(const QString &name);
    bool IsForeign();
    void Migrate();
    QString SetAsideAndOpen();
    // The file and its journal under a dated name beside it, marked: the new name, or empty.
    QString SetAside(const QString &mark);

    const QString path;
    const int busyTimeoutMs;
    const QString connection;
    QSqlDatabase db;
    bool opened = false;
    Trouble trouble = Trouble::None;
    QString notice;
};
