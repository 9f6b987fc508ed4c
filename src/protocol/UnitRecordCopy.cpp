#include "UnitRecordCopy.h"

#include "CcfElements.h"
#include "ControllersConfig.h"
#include "LinkJob.h"
#include "WireSections.h"

namespace {

// Copies the fields of the wire sections in `sections` (bit n for section n) and, with
// `offWire`, those the unit does not keep, in the order of the table.
void CopyFields(const ControllerRecord &from, TControllersConfig &to, unsigned sections,
                bool offWire, CuIpAddrCopy mode)
{
    for (int row = 0; row < CcfRowCount;) {
        const CcfElement &e = CcfUnitElements[row];
        const int section = CcfSectionOf(row);
        const bool wanted = section < 0 ? offWire : ((sections >> section) & 1u) != 0;
        if (e.IsWhole()) {
            for (int k = 0; wanted && k < e.Items(); ++k)
                e.copyItem(from, to, k);
            row = CcfSubtreeEnd(row);
            continue;
        }
        if (wanted) {
            switch (e.kind) {
            case CcfKind::Integer:
            case CcfKind::Address:
            case CcfKind::NumberTable:
                for (int k = 0; k < e.Items(); ++k)
                    e.setNumber(to, k, quint32(e.number(from, k)));
                break;
            case CcfKind::Text:
                (mode == CuIpAddrCopy::RenameReferences && e.setUnitText
                     ? e.setUnitText
                     : e.setText)(to, e.text(from));
                break;
            case CcfKind::Group:
            case CcfKind::RecordTable:
                break;
            }
        }
        ++row;
    }
}

void CopyWrittenBy(int job, const ControllerRecord &from, TControllersConfig &to, CuIpAddrCopy mode)
{
    const JobSteps steps = StepsOfJob(job);
    CopyFields(from, to, steps.SectionBits(), false, mode);
}

} // namespace

void CopyUnitRecord(const ControllerRecord &from, TControllersConfig &to, CuIpAddrCopy mode)
{
    CopyFields(from, to, ~0u, true, mode);
    to.set_clock_date(from.clock_date);
    to.set_clock_time(from.clock_time);
    to.set_identity(from.identity);
}

void CopyAddressFields(const ControllerRecord &from, TControllersConfig &to, CuIpAddrCopy mode)
{
    CopyWrittenBy(JobWriteAddresses, from, to, mode);
}

void CopyRoutingFields(const ControllerRecord &from, TControllersConfig &to)
{
    CopyWrittenBy(JobWriteRouting, from, to, CuIpAddrCopy::Plain);
}

void CopyClockSettings(const ControllerRecord &from, TControllersConfig &to)
{
    CopyWrittenBy(JobWriteClock, from, to, CuIpAddrCopy::Plain);
}

void CopyLoggerFields(const ControllerRecord &from, TControllersConfig &to)
{
    CopyWrittenBy(JobWriteLogger, from, to, CuIpAddrCopy::Plain);
}

void CopySectionFields(EditorSection section, const ControllerRecord &from, TControllersConfig &to)
{
    switch (section) {
    case AddressesSection:
        CopyAddressFields(from, to, CuIpAddrCopy::RenameReferences);
        break;
    case RoutingSection:
        CopyRoutingFields(from, to);
        break;
    case ClockSection:
        CopyClockSettings(from, to);
        break;
    case LoggerSection:
        CopyLoggerFields(from, to);
        break;
    }
}
