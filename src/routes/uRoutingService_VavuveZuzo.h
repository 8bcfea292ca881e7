/*
 * Declares a route service whose options are plain on/off fields with a getter and setter each.
 * Most pairs come from a macro and just store the value; the two ship options have setters that
 * also notify. A static table of keys and member pointers lets the load and save code treat the
 * stored fields alike.
 */
#pragma once

// VavuveZuzo, an outside route planner for boats, with its vessel and avoid options.

#include "uRoutingService.h"

class TRouteService_VavuveZuzo : public TRouteService {
public:
    using TRouteService::TRouteService;

    // Every request carries the API key in its address.
    bool CarriesSecret() const override { return true; }

// Builds the getter and setter from the option's name and expects a field of that name with an f
// in front: AvoidAreaSea gives AvoidAreaSea() and SetAvoidAreaSea(), both working on
// fAvoidAreaSea. These setters send no notification.
#define QFMX_VZ_OPTION(Name)                                                                                 \
    bool Name() const {                                                                                      \
        return f##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(bool aValue) {                                                                            \
        f##Name = aValue;                                                                                    \
    }
    QFMX_VZ_OPTION(AvoidAreaSea)
    QFMX_VZ_OPTION(IgnoreNoSports)
    QFMX_VZ_OPTION(AttractiveAreas)
    QFMX_VZ_OPTION(IgnoreOneWay)
    QFMX_VZ_OPTION(IgnoreEngine)
    QFMX_VZ_OPTION(IgnoreBlocks)
    QFMX_VZ_OPTION(AvoidAreaKVB2)
    QFMX_VZ_OPTION(AvoidObjectBigChannels)
    QFMX_VZ_OPTION(AvoidObjectBridges)
    QFMX_VZ_OPTION(AvoidAreaSTZ)
    QFMX_VZ_OPTION(AvoidAreaRPR)
    QFMX_VZ_OPTION(AvoidAreaKGT)
    QFMX_VZ_OPTION(AvoidObjectLocks)
#undef QFMX_VZ_OPTION
    bool LoweringMastAllowed() const {
        // Written out by hand, like the other ship option, because its setter has to notify and so
        // cannot come from the macro.
        return fLoweringMastAllowed;
    }
    bool AccountForShipDimensions() const {
        return fAccountForShipDimensions;
    }
    // Both always report their change, also when the value stays the same.
    void SetLoweringMastAllowed(bool aValue);
    void SetAccountForShipDimensions(bool aValue);

    // Extends the base class's text instead of replacing it.
    QString GetParameters() const override;
    void LoadProperties() override;
    void SaveProperties() override;
    bool SetBoolOption(const QString& aName, bool aValue) override;

private:
    // Pairs an ini key with a pointer to member, which names a field without an object; the loops
    // apply it to the current service with this->*Field.
    struct TOption {
        const char* Key;
        bool TRouteService_VavuveZuzo::*Field;
    };
    // Stored options in their ini order.
    static const TOption cStored[14];

    // The fields start as false, the same value a load gives an option that has no ini entry.
    bool fAvoidAreaSea = false;
    bool fIgnoreNoSports = false;
    bool fAttractiveAreas = false;
    bool fIgnoreOneWay = false;
    bool fIgnoreEngine = false;
    bool fIgnoreBlocks = false;
    bool fAvoidAreaKVB2 = false;
    bool fAvoidObjectBigChannels = false;
    bool fLoweringMastAllowed = false;
    bool fAvoidObjectBridges = false;
    bool fAvoidAreaSTZ = false;
    bool fAccountForShipDimensions = false;
    bool fAvoidAreaRPR = false;
    bool fAvoidAreaKGT = false;
    bool fAvoidObjectLocks = false;
};
