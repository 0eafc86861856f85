/*
 * Turns mesh JSON into one Mesh. LoadMesh sends a single primitive, or each entry of "parts", to
 * BuildPart, which wraps the object in a Reader, has BuildPrimitive read the fields of its kind,
 * applies the placement and finally rejects fields nobody read. Several parts are then merged.
 * Errors are thrown as soon as they are found, so no partial mesh is returned.
 */
#include "platform/render/MeshLoader.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/reflect/DataError.h"
#include "platform/reflect/Json.h"
#include "platform/render/Font.h"
#include "platform/render/GlyphShapes.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"

namespace teller {

namespace {

// Upper bounds of the counts a mesh file may give (docs/data-format.md): far above what a phone
// draws well, far below what would exhaust memory.
constexpr int kMaxSegments = 256;
constexpr int kMaxRoundSegments = 32;
constexpr int kMaxPlaneSubdivisions = 256;
constexpr int kMaxCapRings = 64;
constexpr int kMaxSphereSubdivisions = 6;
constexpr std::size_t kMaxParts = 256;

// Typed access to one JSON object that also records every key asked for. RejectUnknown compares
// the object with that record, so it must run after all other reads. The object and the file name
// are referenced, not copied, and must outlive the Reader.
class Reader {
public:
    Reader(const nlohmann::json& json, std::string_view file, std::string path)
        : json_(json), file_(file), path_(std::move(path)) {}

    // Joins the object's path and the field: "parts[2]" and "radius" give "parts[2].radius". A
    // mesh with a single primitive has an empty path and reports just "radius". Being noreturn, it
    // lets callers end a branch without a return value.
    [[noreturn]] void Fail(std::string_view field, std::string_view what) const {
        std::string where = path_.empty() ? std::string(field) : path_ + "." + std::string(field);
        throw DataError({std::string(file_), {}, std::move(where)}, std::string(what));
    }
    // Call Has first: operator[] on a const json object must not be given a missing key.
    const nlohmann::json& Value(const char* key) const {
        used_.insert(key);
        return json_[key];
    }
    // Marks the key as known even when it is absent.
    bool Has(const char* key) const {
        used_.insert(key);
        return json_.contains(key);
    }
    // The fallback applies only to a missing optional field. A field that is present with the
    // wrong type fails, whether required or not.
    float Number(const char* key, float fallback, bool required = false) const {
        if (!Has(key)) {
            if (required)
                Fail(key, "missing");
            return fallback;
        }
        const auto& v = json_[key];
        if (!v.is_number())
            Fail(key, "expected a number");
        return v.get<float>();
    }
    // The check covers the fallback too, so an optional field needs a fallback above 0.
    float Positive(const char* key, float fallback, bool required = false) const {
        const float v = Number(key, fallback, required);
        if (v <= 0)
            Fail(key, "must be above 0");
        return v;
    }
    // A whole number from `minimum` to `maximum`, checked before it is narrowed to int.
    int Count(const char* key, int fallback, int minimum, int maximum) const {
        if (!Has(key))
            return fallback;
        const auto& v = json_[key];
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // is compared in its own 64-bit type: 4294967299 is refused here instead of wrapping to 3
        // as an int. A value written 12.0 is a float and is refused. `minimum` must not be
        // negative, or its unsigned cast would become huge. The fallback is returned unchecked.
        const bool inRange = v.is_number_unsigned()
                                 ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(maximum) &&
                                       v.get<std::uint64_t>() >= static_cast<std::uint64_t>(minimum)
                             : v.is_number_integer() ? v.get<std::int64_t>() >= minimum &&
                                                           v.get<std::int64_t>() <= maximum
                                                     : false;
        if (!inRange)
            Fail(key, "expected a whole number from " + std::to_string(minimum) + " to " +
                          std::to_string(maximum));
        return static_cast<int>(v.get<std::int64_t>());
    }
    // The array must have exactly N entries; integers are accepted and converted to float.
    template <int N>
    glm::vec<N, float> Vector(const char* key, glm::vec<N, float> fallback, bool required) const {
        if (!Has(key)) {
            if (required)
                Fail(key, "missing");
            return fallback;
        }
        const auto& v = json_[key];
        if (!v.is_array() || v.size() != N)
            Fail(key, "expected an array of " + std::to_string(N) + " numbers");
        glm::vec<N, float> out;
        for (int i = 0; i < N; ++i) {
            if (!v[i].is_number())
                Fail(key, "expected an array of " + std::to_string(N) + " numbers");
            out[i] = v[i].get<float>();
        }
        return out;
    }
    // Fields present in the object that no read asked for.
    void RejectUnknown() const {
        for (const auto& item : json_.items())
            if (!used_.count(item.key()))
                Fail(item.key(), "unknown field");
    }

private:
    const nlohmann::json& json_;
    std::string_view file_;
    std::string path_;
    // Mutable because the reads that fill it are const.
    mutable std::set<std::string, std::less<>> used_;
};

Mesh BuildGlyph(const Reader& r, const GlyphFace& face) {
    if (!r.Has("character"))
        r.Fail("character", "missing");
    const nlohmann::json& value = r.Value("character");
    // A value that is no string becomes empty text, so the length check below also catches
    // numbers, "" and "AB". U+FFFD, Unicode's replacement character, is refused as well.
    const std::u32string text =
        value.is_string() ? DecodeUtf8(value.get<std::string>()) : std::u32string();
    if (text.size() != 1 || text[0] == U'\uFFFD')
        r.Fail("character", "expected one character, found " + JsonSnippet(value));
    const float height = r.Positive("height", 1, true);
    const float depth = r.Positive("depth", 1, true);
    // Declared outside the try block to own a face loaded here while GlyphMesh reads from it. With
    // a face supplied it stays null and no font file is opened.
    std::unique_ptr<GlyphShapes> own;
    try {
        if (!face)
            own = LoadGlyphShapes(Renderer::kBoldFontFile);
        return GlyphMesh(face ? face() : *own, text[0], height, depth);
    } catch (const std::invalid_argument& e) {
        r.Fail("character", e.what());
    } catch (const std::runtime_error& e) {
        r.Fail("character", std::string("no font for glyphs: ") + e.what());
    }
}

// Each branch reads only the fields of its own kind, so a "radius" on a box stays unread and is
// later reported as unknown. When fields are read inside one argument list, C++ leaves their order
// open, so of two bad fields either may be reported first.
Mesh BuildPrimitive(const Reader& r, const std::string& kind, const GlyphFace& glyphs) {
    if (kind == "glyph")
        return BuildGlyph(r, glyphs);
    if (kind == "box")
        return Primitives::Box(r.Vector<3>("size", Vec3(1), true));
    if (kind == "roundedBox")
        return Primitives::RoundedBox(r.Vector<3>("size", Vec3(1), true),
                                      r.Number("radius", 0, true),
                                      r.Count("segments", 2, 1, kMaxRoundSegments));
    if (kind == "plane")
        return Primitives::Plane(r.Vector<2>("size", Vec2(1), true),
                                 r.Count("subdivisions", 1, 1, kMaxPlaneSubdivisions));
    if (kind == "cylinder") {
        const float height = r.Positive("height", 1, true);
        const int segments = r.Count("segments", 12, 3, kMaxSegments);
        // "radius" takes precedence. If "bottomRadius" or "topRadius" stands beside it, that field
        // goes unread and RejectUnknown refuses it.
        if (r.Has("radius"))
            return Primitives::Cylinder(r.Positive("radius", 0.5f), height, segments);
        const float bottom = r.Number("bottomRadius", 0, true),
                    top = r.Number("topRadius", 0, true);
        // One radius may be 0, which makes a cone: 0.5 and 0 pass, 0 and 0 fail.
        if (bottom < 0 || top < 0 || bottom + top <= 0)
            r.Fail("bottomRadius", "radii must not be negative, and one above 0");
        return Primitives::Cylinder(bottom, top, height, segments);
    }
    if (kind == "capsule") {
        const float radius = r.Positive("radius", 0.5f, true);
        const float height = r.Positive("height", 2, true);
        // The two half-sphere caps alone take 2 * radius: radius 0.25 needs a height of at least
        // 0.5, and exactly 0.5 leaves no straight side.
        if (height < 2 * radius)
            r.Fail("height", "a capsule is at least twice its radius long");
        return Primitives::Capsule(radius, height, r.Count("segments", 12, 3, kMaxSegments),
                                   r.Count("capRings", 3, 1, kMaxCapRings));
    }
    if (kind == "sphere")
        return Primitives::Sphere(r.Positive("radius", 0.5f, true),
                                  r.Count("subdivisions", 1, 0, kMaxSphereSubdivisions));
    r.Fail("primitive", "unknown primitive \"" + kind +
                            "\" (box, roundedBox, plane, cylinder, capsule, sphere, glyph)");
}

Mesh BuildPart(const nlohmann::json& json, std::string_view file, const std::string& path,
               bool placed, const GlyphFace& glyphs) {
    // Made before the object check so that Fail can name the part; the constructor does not look
    // into the JSON.
    const Reader r(json, file, path);
    if (!json.is_object())
        r.Fail("(part)", "expected an object");
    if (!r.Has("primitive") || !json["primitive"].is_string())
        r.Fail("primitive", "missing");
    Mesh mesh = BuildPrimitive(r, json["primitive"].get<std::string>(), glyphs);
    // Placement fields are read only when `placed` is set; otherwise they would count as unknown
    // below.
    if (placed) {
        const Vec3 position = r.Vector<3>("position", Vec3(0), false);
        const Vec3 rotation = r.Vector<3>("rotation", Vec3(0), false);
        const Vec3 scale = r.Vector<3>("scale", Vec3(1), false);
        mesh = Primitives::Transformed(mesh,
                                       math::Compose(position, math::FromEuler(rotation), scale));
    }
    // Must stay after the last read, since a field is known only once it has been asked for.
    r.RejectUnknown();
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> LoadMesh(const nlohmann::json& json, std::string_view file,
                               const GlyphFace& glyphs) {
    const std::string fileName(file);
    if (!json.is_object())
        throw DataError({fileName, {}, {}}, "a mesh is a JSON object");
    if (json.contains("parts")) {
        const auto& parts = json["parts"];
        if (!parts.is_array() || parts.empty())
            throw DataError({fileName, {}, "parts"}, "expected a list of primitives");
        if (parts.size() > kMaxParts)
            throw DataError({fileName, {}, "parts"}, "at most " + std::to_string(kMaxParts) +
                                                         " parts, found " +
                                                         std::to_string(parts.size()));
        // Placement belongs to the parts: a "position" or "primitive" beside "parts" is an error.
        for (const auto& item : json.items())
            if (item.key() != "parts")
                throw DataError({fileName, {}, item.key()}, "unknown field");
        std::vector<Mesh> meshes;
        for (std::size_t i = 0; i < parts.size(); ++i)
            meshes.push_back(
                BuildPart(parts[i], file, "parts[" + std::to_string(i) + "]", true, glyphs));
        // BuildPart has already moved each part into place, so the merge uses identity matrices.
        std::vector<MeshPart> list;
        for (const Mesh& m : meshes)
            list.push_back({m, Mat4(1)});
        return std::make_shared<Mesh>(Primitives::Merge(list));
    }
    // A lone primitive may carry position, rotation and scale too.
    return std::make_shared<Mesh>(BuildPart(json, file, "", true, glyphs));
}

std::shared_ptr<Mesh> LoadMeshFile(const std::string& path, const GlyphFace& glyphs) {
    return LoadMesh(ParseJson(ReadTextFile(path, path), path), path, glyphs);
}

}  // namespace teller
