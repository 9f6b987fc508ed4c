#include "UnitComparison.h"

void VerifyCompletedWrite(JobOutcome &, const ControllerRecord &, const QString &, quint16,
                          const LinkTimeouts &, const std::atomic<bool> *)
{
}
