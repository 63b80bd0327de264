/*
 * Registers the test components under the type names asset files use.
 */
#include "tests/engine/assets/test_components.h"

namespace km::test {
KM_REGISTER_COMPONENT(AssetTestKinds);
KM_REGISTER_COMPONENT(AssetTestProbe);
KM_REGISTER_COMPONENT(AssetTestCopier);
}  // namespace km::test
