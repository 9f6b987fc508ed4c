#include "WindowCommands.h"

#include "CtrlConfigForm.h"
#include "SiteFileCommands.h"

std::span<const WindowCommand> TCtrlConfigForm::Commands()
{
    using C = WindowCommand;
    using W = TCtrlConfigForm;
    // The file commands move the current unit over all slots: never while the worker uses it.
    // The site-wide commands have keys of their own, apart from the file commands' Ctrl+O, S, P.
    static const WindowCommand rows[] = {
        {C::FileMenu, u"Open", u"&Otvoriť", Qt::CTRL | Qt::Key_O, C::WithoutJob, false,
         [](W &w) { w.fileCommands->Open(); }},
        {C::FileMenu, u"Recent", u"&Naposledy otvorené"},
        {C::FileMenu, u"Save", u"&Uložiť", Qt::CTRL | Qt::Key_S, C::WithoutJob, false,
         [](W &w) { w.fileCommands->Save(); }},
        {C::FileMenu, u"SaveAs", u"Uložiť &ako...", Qt::Key_unknown, C::WithoutJob, false,
         [](W &w) { w.fileCommands->SaveAs(); }},
        {C::FileMenu, u"Print", u"&Tlač", Qt::CTRL | Qt::Key_P, C::WithoutJob, false,
         [](W &w) { w.fileCommands->Print(); }},
        {C::FileMenu, u"PrintPreview", u"Ukážka t&lače...", Qt::Key_unknown, C::WithoutJob, false,
         [](W &w) { w.fileCommands->PrintPreview(); }},
        {C::FileMenu, u"ExportPdf", u"Exportovať &do PDF...", Qt::Key_unknown, C::WithoutJob, false,
         [](W &w) { w.fileCommands->ExportPdf(); }},
        {C::FileMenu, u"ExportTable", u"&Exportovať tabuľku (CSV)...", Qt::Key_unknown,
         C::WithoutJob, false, [](W &w) { w.fileCommands->ExportTable(); }},
        {C::FileMenu, u"ImportTable", u"&Importovať tabuľku (CSV)...", Qt::Key_unknown,
         C::WithoutJob, false, [](W &w) { w.fileCommands->ImportTable(); }},
        {C::FileMenu, u"Exit", u"&Koniec", Qt::Key_unknown, C::Always, false,
         [](W &w) { w.OnMenuFileExitCick(); }},

        {C::UnitsMenu, u"FindUnits", u"&Vyhľadať jednotky...", Qt::CTRL | Qt::Key_F, C::WithoutJob,
         false, [](W &w) { w.OnMenuUnitsFindClick(); }},
        {C::UnitsMenu, u"ReadAll", u"Čí&tať všetky", Qt::CTRL | Qt::Key_R, C::WithUnits, true,
         [](W &w) { w.OnMenuUnitsReadAllClick(); }},
        {C::UnitsMenu, u"WriteAllChanges", u"&Zapísať všetky zmeny",
         Qt::CTRL | Qt::SHIFT | Qt::Key_W, C::WithUnits, false,
         [](W &w) { w.OnMenuUnitsWriteAllClick(); }},
        {C::UnitsMenu, u"SetTimeAll", u"Nastaviť čas &PC vo všetkých", Qt::Key_unknown,
         C::WithUnits, false, [](W &w) { w.OnMenuUnitsSetTimeAllClick(); }},
        {C::UnitsMenu, u"CompareUnit", u"Po&rovnať s jednotkou", Qt::CTRL | Qt::Key_K, C::WithUnits,
         true, [](W &w) { w.OnMenuUnitsCompareClick(); }},
        {C::UnitsMenu, u"SiteTable", u"Tabuľka &lokality", Qt::CTRL | Qt::Key_T, C::Always, true,
         [](W &w) { w.OnMenuUnitsSiteTableClick(); }},
        {C::UnitsMenu, u"SetForSelected", u"&Nastaviť pre vybrané...", Qt::CTRL | Qt::Key_E,
         C::WithUnits, false, [](W &w) { w.OnMenuUnitsSetForSelectedClick(); }},
        {C::UnitsMenu, u"CheckSite", u"&Skontrolovať lokalitu", Qt::Key_unknown, C::WithoutJob,
         true, [](W &w) { w.OnMenuUnitsCheckSiteClick(); }},
        {C::UnitsMenu, u"RoutingMap", u"&Mapa smerovania", Qt::Key_unknown, C::Always, false,
         [](W &w) { w.OnMenuUnitsRoutingMapClick(); }},
        {C::UnitsMenu, u"UnitHistory", u"&História jednotky...", Qt::Key_unknown, C::WithUnits,
         false, [](W &w) { w.OnMenuUnitsHistoryClick(); }},

        {C::HelpMenu, u"About", u"&O programe", Qt::Key_unknown, C::Always, false,
         [](W &w) { w.OnMenuHelpAboutClick(); }},
    };
    return rows;
}
