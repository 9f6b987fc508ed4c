#include "UnitScan.h"

class UnitScan::Private
{
};

UnitScan::UnitScan(const ScanRange &, quint16, const ScanOptions &, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{}

UnitScan::~UnitScan() = default;
