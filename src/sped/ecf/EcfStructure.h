#pragma once
#include "sped/StructureCheck.h"

namespace sped::ecf {

// The registers of the ECF layout 0010 with their number of fields (the
// register code included), as the published layout numbers them; kept apart
// from the generator's field lists (EcfLayout) so that the check of a
// written file does not take the generator's word for it.
const StructureRules& ecfStructure0010();

}  // namespace sped::ecf
