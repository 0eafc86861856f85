// Fuzzes the scene reader: any input is read as a scene file against the test asset tree (whose
// templates and assets it may name), then written back and its templates copied. Bad data must
// end in a DataError; any other exception, a crash or a sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/DataTestTypes.h"
#include "platform/reflect/DataError.h"
#include "platform/scene/SceneWriter.h"
#include "platform/world/SceneReader.h"
#include "platform/world/TemplateCopy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace teller;
    static datatest::TestLibrary assets(AssetRoot::At(TELLER_FUZZ_ASSETS));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        PreparedScene prepared = ReadSceneText(assets, "Fuzz", text);
        Scene scene("Fuzz");
        for (auto& root : prepared.roots)
            scene.Insert(std::move(root));
        for (auto& t : prepared.templates)
            scene.AddTemplate(std::move(t));
        (void)WriteSceneJson(scene, prepared.installers).dump();
        for (const auto& t : scene.templates())
            (void)CopyTemplate(*t);
    } catch (const DataError&) {
        // The expected way for bad data to end.
    }
    return 0;
}
