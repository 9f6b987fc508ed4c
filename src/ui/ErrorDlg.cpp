#include "ErrorDlg.h"

#include "UiFont.h"

#include <QApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

std::optional<int> nextAnswer;
std::optional<int> defaultAnswer;
QList<TErrorDlg::Question> answeredQuestions;

} // namespace

TErrorDlg::TErrorDlg(QWidget *over)
    : QDialog(over ? over : QApplication::activeWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ButtonOk(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Zrušiť"), this)),
      ButtonContinue(new QPushButton(QStringLiteral("Pokračovať"), this)),
      Memo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ErrorDlg"));
    setWindowTitle(QStringLiteral("Chyba"));
    setFont(UiFont());
    setModal(true);
    setSizeGripEnabled(true);
    resize(350, 200);

    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(136, 160, 75, 25);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(219, 160, 75, 25);
    ButtonCancel->hide();
    ButtonContinue->setObjectName(QStringLiteral("ButtonContinue"));
    ButtonContinue->setGeometry(53, 160, 75, 25);
    ButtonContinue->hide();
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 27, 334, 118);
    Memo1->setReadOnly(true);
    Memo1->clear();

    // Enter presses the visible positive button, as on the original form.
    ButtonOk->setDefault(true);
    setTabOrder(ButtonOk, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonContinue);
    setTabOrder(ButtonContinue, Memo1);

    connect(ButtonOk, &QPushButton::clicked, this, &TErrorDlg::OnButtonOKClick);
    connect(ButtonContinue, &QPushButton::clicked, this, &TErrorDlg::ButtonContinueClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TErrorDlg::ButtonCancelClick);

    const QWidget *anchor = parentWidget();
    const QRect area =
        anchor ? anchor->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
}

void TErrorDlg::SetMode(int mode)
{
    setWindowTitle(QStringLiteral("Správa"));
    if (mode == ModeMessage)
        return;
    if (mode == ModeContinueCancel) {
        ButtonContinue->setText(QStringLiteral("Pokračovať"));
        ButtonCancel->setText(QStringLiteral("Zrušiť"));
    } else if (mode == ModeYesNo) {
        ButtonContinue->setText(QStringLiteral("Áno"));
        ButtonCancel->setText(QStringLiteral("Nie"));
    }
    ButtonContinue->show();
    ButtonCancel->show();
    ButtonOk->hide();
    ButtonOk->setDefault(false);
    ButtonContinue->setDefault(true);
}

void TErrorDlg::AddLine(const QString &text)
{
    Memo1->appendPlainText(text);
}

void TErrorDlg::SetFaceColor(const QColor &color)
{
    QPalette face = palette();
    face.setColor(QPalette::Window, color);
    setPalette(face);
    setAutoFillBackground(true);
    red = color == QColor(Qt::red);
}

int TErrorDlg::ShowModal()
{
    if (nextAnswer || defaultAnswer) {
        const int answer = nextAnswer ? *nextAnswer : *defaultAnswer;
        nextAnswer.reset();
        answeredQuestions.append(Question{windowTitle(), Memo1->toPlainText().split(u'\n'), red});
        return answer;
    }
    const int result = exec();
    return result == ResultOk || result == ResultClosed ? result : ResultCancel;
}

bool TErrorDlg::ConfirmDestructive(QWidget *over, const QString &line)
{
    TErrorDlg question(over);
    question.SetMode(ModeContinueCancel);
    question.SetFaceColor(Qt::red);
    question.AddLine(line);
    return question.ShowModal() == ResultOk;
}

void TErrorDlg::SetNextAnswer(int result)
{
    nextAnswer = result;
    answeredQuestions.clear();
}

void TErrorDlg::SetDefaultAnswer(std::optional<int> result)
{
    defaultAnswer = result;
    answeredQuestions.clear();
}

void TErrorDlg::ClearNextAnswer()
{
    nextAnswer.reset();
    defaultAnswer.reset();
    answeredQuestions.clear();
}

std::optional<TErrorDlg::Question> TErrorDlg::LastQuestion()
{
    if (answeredQuestions.isEmpty())
        return std::nullopt;
    return answeredQuestions.constLast();
}

QList<TErrorDlg::Question> TErrorDlg::AnsweredQuestions()
{
    return answeredQuestions;
}

void TErrorDlg::OnButtonOKClick()
{
    Memo1->clear();
    done(ResultOk);
}

void TErrorDlg::ButtonContinueClick()
{
    Memo1->clear();
    done(ResultOk);
}

void TErrorDlg::ButtonCancelClick()
{
    Memo1->clear();
    done(ResultCancel);
}

void TErrorDlg::reject()
{
    // Escape and the window manager's close both land here.
    Memo1->clear();
    done(ResultClosed);
}
