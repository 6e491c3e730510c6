/*
 * Passes each IUnitInfo call on to the guarded JUCE object's interface in unitInfo, each inside
 * noExceptionOut. With unitInfo still null, the counts answer 0, getSelectedUnit answers the root
 * unit and every other call kNotImplemented. If JUCE's code throws, tresult calls answer
 * kInternalError, the counts 0 and getSelectedUnit the root unit, so a host sees the same as from
 * an object with no units.
 */
#include "ForwardedUnitInfo.h"
#include "GuardSupport.h"

using namespace Steinberg;

using GuardSupport::noExceptionOut;

namespace
{
// A throw reports kInternalError, which differs from the kNotImplemented given when there is no
// interface at all.
constexpr tresult failed = kInternalError;
} // namespace

int32 PLUGIN_API ForwardedUnitInfo::getUnitCount()
{
    // Zero on both null and throw, so a host that walks units by this count asks getUnitInfo for
    // none.
    return noExceptionOut ((int32) 0, [&]() -> int32 { return unitInfo != nullptr ? unitInfo->getUnitCount() : 0; });
}

tresult PLUGIN_API ForwardedUnitInfo::getUnitInfo (int32 unitIndex, Vst::UnitInfo& info)
{
    return noExceptionOut (failed, [&]() -> tresult { return unitInfo != nullptr ? unitInfo->getUnitInfo (unitIndex, info) : kNotImplemented; });
}

int32 PLUGIN_API ForwardedUnitInfo::getProgramListCount()
{
    return noExceptionOut ((int32) 0, [&]() -> int32 { return unitInfo != nullptr ? unitInfo->getProgramListCount() : 0; });
}

tresult PLUGIN_API ForwardedUnitInfo::getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info)
{
    return noExceptionOut (failed, [&]() -> tresult { return unitInfo != nullptr ? unitInfo->getProgramListInfo (listIndex, info) : kNotImplemented; });
}

tresult PLUGIN_API ForwardedUnitInfo::getProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        // This method writes nothing into name itself; only the inner object fills it, so on null
        // or a throw before writing the caller's buffer is left as it was.
        return unitInfo != nullptr ? unitInfo->getProgramName (listId, programIndex, name) : kNotImplemented;
    });
}

tresult PLUGIN_API ForwardedUnitInfo::getProgramInfo (Vst::ProgramListID listId, int32 programIndex, Vst::CString attributeId,
                                                     Vst::String128 attributeValue)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        return unitInfo != nullptr ? unitInfo->getProgramInfo (listId, programIndex, attributeId, attributeValue) : kNotImplemented;
    });
}

tresult PLUGIN_API ForwardedUnitInfo::hasProgramPitchNames (Vst::ProgramListID listId, int32 programIndex)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        return unitInfo != nullptr ? unitInfo->hasProgramPitchNames (listId, programIndex) : kNotImplemented;
    });
}

tresult PLUGIN_API ForwardedUnitInfo::getProgramPitchName (Vst::ProgramListID listId, int32 programIndex, int16 midiPitch, Vst::String128 name)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        return unitInfo != nullptr ? unitInfo->getProgramPitchName (listId, programIndex, midiPitch, name) : kNotImplemented;
    });
}

Vst::UnitID PLUGIN_API ForwardedUnitInfo::getSelectedUnit()
{
    // The root unit is both the answer without an interface and the answer after a throw.
    return noExceptionOut ((Vst::UnitID) Vst::kRootUnitId,
                           [&]() -> Vst::UnitID { return unitInfo != nullptr ? unitInfo->getSelectedUnit() : Vst::kRootUnitId; });
}

tresult PLUGIN_API ForwardedUnitInfo::selectUnit (Vst::UnitID unitId)
{
    return noExceptionOut (failed, [&]() -> tresult { return unitInfo != nullptr ? unitInfo->selectUnit (unitId) : kNotImplemented; });
}

tresult PLUGIN_API ForwardedUnitInfo::getUnitByBus (Vst::MediaType type, Vst::BusDirection dir, int32 busIndex, int32 channel, Vst::UnitID& unitId)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        return unitInfo != nullptr ? unitInfo->getUnitByBus (type, dir, busIndex, channel, unitId) : kNotImplemented;
    });
}

tresult PLUGIN_API ForwardedUnitInfo::setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    return noExceptionOut (failed, [&]() -> tresult
    {
        // The stream pointer is handed on as given; no reference is taken or released for it here.
        return unitInfo != nullptr ? unitInfo->setUnitProgramData (listOrUnitId, programIndex, data) : kNotImplemented;
    });
}
