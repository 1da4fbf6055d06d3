#pragma once
#include "sped/StructureCheck.h"

namespace sped::ecd {

// The registers of the ECD layout 9.00 with their number of fields (the
// register code included), as the published layout numbers them; kept apart
// from the generator's field lists so that the check of a written file does
// not take the generator's word for it.
const StructureRules& ecdStructure900();

}  // namespace sped::ecd
