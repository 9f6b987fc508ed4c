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

    // Takes the typed text as leaving the edit would, for commands that move no focus (menu
    // items, shortcuts): the edit is left and entered again. False when its exit handler refused
    // the text; the command then does not go on.
    bool Commit();
    // Called by an exit handler that refuses the text (puts the old one back or reports it).
    void Refuse() { refused = true; }

    // Commits the edit that has the keyboard focus, if it is an EntryEdit.
    static bool CommitFocusedEdit();
    // True once after an edit refused its text when a mouse press took the focus from it: the
    // press must not go on to click what it was aimed at.
    static bool TakeRefusalOnPress();
    // A press reached the window, before any focus moves for it: forget an older refusal.
    static void NewMousePress();

Q_SIGNALS:
    void Entered();
    void Exited();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool refused = false;
};
