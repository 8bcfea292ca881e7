#pragma once

// The field lists of the harbour panel's groups. Each names the fields one group shows and is
// also that group's test for data: the group appears when any of them has a value.

#include "uMarkerFields.h"

extern const TPOIFields CONST_ALGEMEEN_ALGEMEEN;
extern const TPOIFields CONST_ALGEMEEN_CONTACTDETAILS;
extern const TPOIFields CONST_ALGEMEEN_OVERIG;
extern const TPOIFields CONST_VOORZIENINGEN_SANITAIR;
extern const TPOIFields CONST_VOORZIENINGEN_BUNKER;
extern const TPOIFields CONST_VOORZIENINGEN_AFVAL;
extern const TPOIFields CONST_VOORZIENINGEN_TERREIN;
extern const TPOIFields CONST_LIGPLAATSEN_PASSANTEN;
extern const TPOIFields CONST_LIGPLAATSEN_LIGPLAATSEN;
extern const TPOIFields CONST_LIGPLAATSEN_FACILITEITEN;
extern const TPOIFields CONST_TECHNICALS_REPARATIE;
extern const TPOIFields CONST_TECHNICALS_LIFT;
extern const TPOIFields CONST_TECHNICALS_HELLING;

// The lists joined in order.
TPOIFields JoinFields(std::initializer_list<const TPOIFields*> aLists);
