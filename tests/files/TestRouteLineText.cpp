#include <QTest>

#include <ControllersConfig.h>
#include <RouteLineText.h>
#include <memory>

class TestRouteLineText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
};

void TestRouteLineText::lines_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destinations");
    QTest::addColumn<QString>("listForm");
    QTest::addColumn<QString>("printedForm");

    QTest::newRow("all luminaires") << 0 << 0 << "   A ALL   ----------------"
                                    << "A ALL  ----------------   ";
    QTest::newRow("first group") << 1 << 1 << "   GA 00   X---------------"
                                 << "GA 00  X---------------   ";
    QTest::newRow("last group") << 16 << 0x8000 << "   GA 15   ---------------X"
                                << "GA 15  ---------------X   ";
    QTest::newRow("first luminaire, bits 0 and 2") << 17 << 5 << "    A 00   X-X-------------"
                                                   << "A 00   X-X-------------   ";
    QTest::newRow("last luminaire, every bit") << 80 << 0xFFFF << "    A 63   XXXXXXXXXXXXXXXX"
                                               << "A 63   XXXXXXXXXXXXXXXX   ";
    QTest::newRow("first controller") << 81 << 0x0100 << "    C 00   --------X-------"
                                      << "C 00   --------X-------   ";
    QTest::newRow("last controller") << 144 << 0 << "    C 63   ----------------"
                                     << "C 63   ----------------   ";
}

void TestRouteLineText::lines()
{
    QFETCH(int, source);
    QFETCH(int, destinations);
    QFETCH(QString, listForm);
    QFETCH(QString, printedForm);

    auto store = std::make_unique<TControllersConfig>();
    store->SetCurrentIndex(9);
    store->set_router_routes(source, quint16(destinations));
    store->SetCurrentIndex(8);
    store->set_router_routes(source, quint16(~destinations)); // another slot's routes
    store->SetCurrentIndex(9);

    QCOMPARE(RouteLineText(store->CurrentRecord(), source, false), listForm);
    QCOMPARE(RouteLineText(store->CurrentRecord(), source, true), printedForm);
    QCOMPARE(listForm.size(), RouteLineListLength);
    QCOMPARE(printedForm.size(), RouteLinePrintedLength);
}

QTEST_GUILESS_MAIN(TestRouteLineText)
#include "TestRouteLineText.moc"
