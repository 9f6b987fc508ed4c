#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QPlainTextEdit;
class QPushButton;

// The program's one modal message box: an error box ("Chyba", a centred "OK") as built, switched
// by SetMode into a two-button question ("Správa"). ShowModal gives ResultOk for the positive
// button and ResultCancel for the other; Escape and the title bar's close give ResultClosed,
// which a caller that must tell "Nie" from no answer at all can take apart (every other caller
// treats anything but ResultOk alike).
class TErrorDlg final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TErrorDlg)

public:
    enum Mode
    {
        ModeContinueCancel = 1,
        ModeYesNo = 2,
        ModeMessage = 3 // "Správa" with the one "OK": a message that is no error
    };
    enum ModalResult
    {
        ResultOk = 1,
        ResultCancel = 2,
        ResultClosed = 3 // no button was chosen
    };

    // `over` is the window to centre on; null centres on the active window.
    explicit TErrorDlg(QWidget *over = nullptr);

    void SetMode(int mode);
    void AddLine(const QString &text);
    // The face colour behind the controls; destructive confirmations use red.
    void SetFaceColor(const QColor &color);
    int ShowModal();
    // A destructive step confirmed: the red "Pokračovať" / "Zrušiť" question with one line;
    // true only for "Pokračovať".
    static bool ConfirmDestructive(QWidget *over, const QString &line);

    // Test seam: the next ShowModal returns `result` at once without showing anything; with a
    // default answer every ShowModal does so. Each message answered this way is recorded.
    static void SetNextAnswer(int result);
    static void SetDefaultAnswer(std::optional<int> result);
    static void ClearNextAnswer();
    struct Question
    {
        QString caption;
        QStringList lines;
        bool red = false;
    };
    static std::optional<Question> LastQuestion();
    static QList<Question> AnsweredQuestions();

    void OnButtonOKClick();
    void ButtonContinueClick();
    void ButtonCancelClick();

protected:
    void reject() override;

private:
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
    QPushButton *ButtonContinue;
    QPlainTextEdit *Memo1;
    bool red = false;
};
