/*
 * Puts the outcome of a link job into Slovak words, in two forms. DescribeJobOutcome gives whole
 * sentences about a labelled unit together with the stopped and failed flags, while OutcomeCause
 * gives one short phrase to follow other text. Both tell a stopped job by its reason and place,
 * and a completed one by its unanswered items and then its write check. A completed job with
 * nothing to report leaves both without text. The remaining functions supply the noun forms,
 * places, labels and difference lines.
 */
#include "JobOutcomeText.h"

#include "EditorSection.h"
#include "LinkJob.h"
#include "WireSections.h"

#include <algorithm>

namespace {

// Slovak counts its nouns: 1 položku, 2 až 4 položky, 5 a viac položiek.
QString Items(int n)
{
    if (n == 1)
        return QStringLiteral("1 položku");
    if (n >= 2 && n <= 4)
        return QStringLiteral("%1 položky").arg(n);
    // Every other count takes this form, 0 and 22 as well as 5.
    return QStringLiteral("%1 položiek").arg(n);
}

// A value as the lines show it: an empty text would leave nothing to see.
QString Shown(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("(prázdne)") : value;
}

// Adds to whatever sentences `text` already holds. Values that differ and a unit that could not be
// reached for the check mark the outcome as failed; a check that was not made is only mentioned.
void DescribeWriteCheck(const JobOutcome &outcome, const QString &unitLabel, JobOutcomeText &text)
{
    switch (outcome.check) {
    case JobOutcome::WriteCheck::Differs: {
        text.failed = true;
        text.sentences << QStringLiteral("Riadiaca jednotka %1 po zápise neobsahuje zapísané "
                                         "hodnoty:")
                              .arg(unitLabel);
        // Long lists are cut: with three differences more than DifferenceLinesShown, the lines
        // shown are followed by "… a ďalších 3".
        const qsizetype shown =
            std::min<qsizetype>(outcome.differences.size(), DifferenceLinesShown);
        for (qsizetype i = 0; i < shown; ++i)
            text.sentences << DifferenceLine(outcome.differences[i]);
        if (outcome.differences.size() > shown)
            text.sentences
                << QStringLiteral("… a ďalších %1").arg(outcome.differences.size() - shown);
        break;
    }
    case JobOutcome::WriteCheck::Unreachable:
        text.failed = true;
        text.sentences << QStringLiteral("Zápis do riadiacej jednotky %1 sa nepodarilo overiť: "
                                         "%2.")
                              .arg(unitLabel, outcome.checkDetail);
        break;
    case JobOutcome::WriteCheck::NotVerified:
        text.sentences << QStringLiteral("Zápis do riadiacej jednotky %1 nebol overený: %2.")
                              .arg(unitLabel, outcome.checkDetail);
        break;
    default:
        break;
    }
}

// " (Smerovanie správ, položka 14)", or nothing before any item.
QString Where(const JobOutcome &outcome)
{
    // Item 0 is a real item and is shown; only a negative number means that none was reached.
    if (outcome.section.isEmpty() || outcome.item < 0)
        return QString();
    return QStringLiteral(" (%1, položka %2)")
        .arg(PageOfWireTitle(outcome.section))
        .arg(outcome.item);
}

} // namespace

// Maps a wire section's title to the title of the editor page that shows it; two wire sections may
// share a page. The match is on the exact title, so `title` has to be worded as in WireSections.
QString PageOfWireTitle(const QString &title)
{
    using namespace WireSections;
    if (title == Version.title || title == Addresses.title)
        return SectionPageTitle(AddressesSection).toString();
    if (title == UnitTable.title || title == Routes.title)
        return SectionPageTitle(RoutingSection).toString();
    if (title == Clock.title)
        return SectionPageTitle(ClockSection).toString();
    if (title == Logger.title)
        return SectionPageTitle(LoggerSection).toString();
    // An unknown title is passed on as it is, so the text still names a place.
    return title;
}

// Returns an empty string when the job completed, every item was answered and the check has
// nothing to tell.
QString OutcomeCause(const JobOutcome &outcome)
{
    // Has to come before the test of `completed`: the link worker marks a failed connect as not
    // completed too, with ConnectionLost as its reason, and it would otherwise read as a
    // connection that broke during the job.
    if (!outcome.connected)
        return outcome.detail;
    if (!outcome.completed) {
        QString cause;
        switch (outcome.reason) {
        case JobOutcome::StopReason::NoAnswer:
            cause = QStringLiteral("neodpovedá") + Where(outcome);
            break;
        case JobOutcome::StopReason::Cancelled:
            cause = QStringLiteral("zastavené používateľom") + Where(outcome);
            break;
        default:
            cause = QStringLiteral("spojenie sa prerušilo") + Where(outcome);
            break;
        }
        // The detail follows the place, as in "neodpovedá (Smerovanie správ, položka 14): " and
        // then the detail.
        if (!outcome.detail.isEmpty())
            cause += QStringLiteral(": ") + outcome.detail;
        return cause;
    }
    // A completed job can have both unanswered items and a finding of the write check, so the
    // causes are gathered and joined with semicolons.
    QStringList causes;
    if (outcome.unansweredItems > 0) {
        // Every job other than JobReadAll gets the wording for writes. Three items give
        // "neodpovedala na 3 položky" for a read and "nepotvrdila 3 položky zápisu" for the rest.
        causes
            << (outcome.job == JobReadAll
                    ? QStringLiteral("neodpovedala na %1").arg(Items(outcome.unansweredItems))
                    : QStringLiteral("nepotvrdila %1 zápisu").arg(Items(outcome.unansweredItems)));
    }
    switch (outcome.check) {
    // Names all the differing fields, without their values and without the limit that
    // DescribeWriteCheck sets.
    case JobOutcome::WriteCheck::Differs: {
        QStringList fields;
        for (const FieldDifference &difference : outcome.differences)
            fields << difference.field;
        causes << QStringLiteral("neobsahuje zapísané hodnoty: ") +
                      fields.join(QStringLiteral(", "));
        break;
    }
    case JobOutcome::WriteCheck::Unreachable:
        causes << QStringLiteral("zápis sa nepodarilo overiť: ") + outcome.checkDetail;
        break;
    case JobOutcome::WriteCheck::NotVerified:
        causes << QStringLiteral("zápis nebol overený: ") + outcome.checkDetail;
        break;
    default:
        break;
    }
    return causes.join(QStringLiteral("; "));
}

QString ConnectCause(const QString &connectError, const QString &host, quint16 port)
{
    const QString prefix = QStringLiteral("Nepodarilo sa pripojiť k %1:%2: ").arg(host).arg(port);
    if (connectError.startsWith(prefix))
        return QStringLiteral("nepodarilo sa pripojiť: ") + connectError.mid(prefix.size());
    return connectError;
}

QString DifferenceLine(const FieldDifference &difference)
{
    // The three texts go in through one arg call, which replaces all places in a single pass, so a
    // value containing "%2" is shown as it is. Chained calls would fill it in.
    return QStringLiteral("%1: zapísané %2, v jednotke %3")
        .arg(difference.field, Shown(difference.fileValue), Shown(difference.unitValue));
}

QString UnansweredItemsText(const QString &who, int unansweredItems)
{
    // The count stands in brackets apart from the noun, so the sentence needs no choice of plural
    // form.
    return QStringLiteral("%1 neodpovedala na niektoré položky (%2)").arg(who).arg(unansweredItems);
}

QString UnitLabel(const QString &name, const QString &host, quint16 port)
{
    if (name.isEmpty())
        return QStringLiteral("%1:%2").arg(host).arg(port);
    return QStringLiteral("„%1“ (%2:%3)").arg(name, host).arg(port);
}

// `stopped` is set here, `failed` only by DescribeWriteCheck, so a completed job with unanswered
// items alone sets neither flag. `connected` is not looked at: a connect that failed in the link
// worker appears as a lost connection, with the client's error as the next sentence.
JobOutcomeText DescribeJobOutcome(const JobOutcome &outcome, const QString &unitLabel)
{
    JobOutcomeText text;
    if (!outcome.completed) {
        text.stopped = true;
        // Names the wire section by its own title, where OutcomeCause gives the editor page.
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
        // Only a read can promise that the values stayed unchanged; for other jobs the sentence
        // says just that the items were not confirmed.
        text.sentences << (outcome.job == JobReadAll
                               ? QStringLiteral("Riadiaca jednotka %1 neodpovedala na %2; ich "
                                                "hodnoty zostali nezmenené.")
                                     .arg(unitLabel, items)
                               : QStringLiteral("Riadiaca jednotka %1 nepotvrdila %2 zápisu.")
                                     .arg(unitLabel, items));
    }
    // A stopped job gets no sentence about the check. After unanswered items the check's sentences
    // are added to the one above.
    if (outcome.completed)
        DescribeWriteCheck(outcome, unitLabel, text);
    return text;
}
