#include "RouterPage.h"

#include "ControllersConfig.h"
#include "CtrlDataFrame.h"

RouterPage::RouterPage(TCtrlDataFrame &frame, QWidget *parent)
    : EditorPage(frame, RoutingSection, parent)
{
    setObjectName(QStringLiteral("RouterPage"));
}

void RouterPage::OnRouterPageShow()
{
    frame.BeginPageShow(RoutingSection);
    frame.EndPageShow();
}

void RouterPage::ResetTables()
{
    TControllersConfig &store = frame.Store();
    for (int entry = 0; entry < UnitTableSize; ++entry)
        store.set_router_address(entry, {0, 0, UnitTableEntry::EmptyEntryIndex, 0});
    for (int source = 0; source < RouteSourceCount; ++source)
        store.set_router_routes(source, 0);
    frame.MarkRoutingChanged();
    frame.RefreshPage();
}
