#include "FixedLayout.h"

#include <QFrame>
#include <QLabel>

QLabel *AddLabel(QWidget *parent, const QString &name, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    return label;
}

QFrame *AddGroup(QWidget *parent, int x, int y, int width, int height, const QString &name)
{
    auto *group = new QFrame(parent);
    group->setObjectName(name);
    group->setFrameShape(QFrame::Box);
    group->setFrameShadow(QFrame::Sunken);
    group->setGeometry(x, y, width, height);
    return group;
}
