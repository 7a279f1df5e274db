/*
 * Registers the RichText type, passing the Text type's name along.
 */
#include "platform/RichText.h"

#include "platform/TypeRegistry.h"

namespace th {

void RichText::Register() {
  TypeRegistry::Get().Register<RichText>(Text::kTypeName);
}

}  // namespace th
