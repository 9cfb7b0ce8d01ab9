/*
 * Registers EventProbe as a reflected component with one operation, Raise.
 */
#include "tests/game/player_fixture.h"

#include "engine/reflect/type_builder.h"

REFLECT_TYPE(EventProbe, engine::Component) { type.Operation<&EventProbe::Raise>("Raise"); }
