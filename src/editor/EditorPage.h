#pragma once

#include "EditorSection.h"

#include <QWidget>

class TCtrlDataFrame;
struct UnitField;

// One page of the editor. A page keeps no values of its own: its show handler fills it from the
// current record, and its controls write back into the record.
class EditorPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorPage)

public:
    EditorPage(TCtrlDataFrame &frame, EditorSection section, QWidget *parent = nullptr)
        : QWidget(parent), frame(frame), section(section)
    {}

    EditorSection PageSection() const { return section; }
    // The page's show handler: runs the frame's common steps and fills the page.
    virtual void ShowPage() = 0;
    // The control the page's Tab order starts at: the first one a user can type into or press.
    QWidget *FirstField() const
    {
        for (QWidget *w = nextInFocusChain(); w != this && isAncestorOf(w);
             w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
                return w;
        return nullptr;
    }
    // The control that shows `field` on this shown page, made ready to take the focus (a route
    // line selected); nullptr when the page does not show the field.
    virtual QWidget *FieldControl(const UnitField &field) = 0;

protected:
    TCtrlDataFrame &frame;

private:
    EditorSection section;
};
