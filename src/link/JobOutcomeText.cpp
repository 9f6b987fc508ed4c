#include "JobOutcomeText.h"

#include "LinkJob.h"

namespace {

// Slovak counts its nouns: 1 položku, 2 až 4 položky, 5 a viac položiek.
QString Items(int n)
{
    if (n == 1)
        return QStringLiteral("1 položku");
    if (n >= 2 && n <= 4)
        return QStringLiteral("%1 položky").arg(n);
    return QStringLiteral("%1 položiek").arg(n);
}

} // namespace

QString UnitLabel(const QString &name, const QString &host, quint16 port)
{
    if (name.isEmpty())
        return QStringLiteral("%1:%2").arg(host).arg(port);
    return QStringLiteral("„%1“ (%2:%3)").arg(name, host).arg(port);
}

JobOutcomeText DescribeJobOutcome(const JobOutcome &outcome, const QString &unitLabel)
{
    JobOutcomeText text;
    if (!outcome.completed) {
        text.stopped = true;
        const QString where = outcome.section.isEmpty() || outcome.item < 0
                                  ? QString()
                                  : QStringLiteral(" v časti „%1“, položka %2")
                                        .arg(outcome.section)
                                        .arg(outcome.item);
        switch (outcome.reason) {
        case JobOutcome::StopReason::NoAnswer:
            text.sentences << QStringLiteral("Riadiaca jednotka %1 neodpovedá. Úloha bola "
                                             "zastavená%2.")
                                  .arg(unitLabel, where);
            break;
        case JobOutcome::StopReason::Cancelled:
            text.sentences << QStringLiteral("Úloha pre riadiacu jednotku %1 bola zastavená "
                                             "používateľom%2.")
                                  .arg(unitLabel, where);
            break;
        default:
            text.sentences << QStringLiteral("Spojenie s riadiacou jednotkou %1 sa prerušilo%2.")
                                  .arg(unitLabel, where);
            break;
        }
        if (!outcome.detail.isEmpty())
            text.sentences << outcome.detail;
    } else if (outcome.unansweredItems > 0) {
        const QString items = Items(outcome.unansweredItems);
        text.sentences << (outcome.job == JobReadAll
                               ? QStringLiteral("Riadiaca jednotka %1 neodpovedala na %2; ich "
                                                "hodnoty zostali nezmenené.")
                                     .arg(unitLabel, items)
                               : QStringLiteral("Riadiaca jednotka %1 nepotvrdila %2 zápisu.")
                                     .arg(unitLabel, items));
    }
    return text;
}
