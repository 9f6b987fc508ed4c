/*
 * Builds a batch object that uses only its parent argument and holds empty private state.
 */
#include "UnitBatch.h"

#include "ControllersConfig.h"

class UnitBatch::Private
{
};

UnitBatch::UnitBatch(TControllersConfig &, QList<BatchUnit>, const BatchOptions &, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{}

UnitBatch::~UnitBatch() = default;
