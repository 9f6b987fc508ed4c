#pragma once

#include <QLineEdit>

// A line edit that tells when it receives and loses the keyboard focus: typed values are taken
// into the record when the edit is left, and a refused value is replaced by the text the edit had
// when it was entered.
class EntryEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryEdit)

public:
    explicit EntryEdit(QWidget *parent = nullptr);

    // Only the digits 0-9 may be typed.
    void SetDigitsOnly();

Q_SIGNALS:
    void Entered();
    void Exited();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
