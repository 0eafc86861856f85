/*
 * Stores a run as text with one JSON object per line, and reads it back. The header comes first,
 * then inputs and check points by frame, then possibly an end; the reader tells them apart by the
 * key each carries. RecordingWriter writes the header when constructed and appends one line per
 * call. It does not check the order of frames, so the caller must pass them in rising order with
 * End last, or ReadRecording refuses the file. A change to what is written needs the same change
 * in the reader.
 */
#include "platform/play/Recording.h"

#include <system_error>

#include <nlohmann/json.hpp>

namespace teller {

namespace {

using nlohmann::json;

// ReadHeader demands exactly this number, so raising it makes all earlier recordings unreadable.
constexpr int kFormat = 1;

std::uint64_t ParseHash(const json& value) {
    const std::string text = value.get<std::string>();
    // Exactly 16 lowercase digits fill 64 bits, so stoull can neither overflow nor meet a sign or
    // prefix: 00000000000000ff gives 255.
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw RecordingError("not a hash: \"" + text + "\"");
    return std::stoull(text, nullptr, 16);
}

RecordingHeader ReadHeader(const json& j) {
    // The object test must come first, because value() throws on anything else. A missing key
    // yields 0, which never matches the format.
    if (!j.is_object() || j.value("teller-recording", 0) != kFormat)
        throw RecordingError("not a Teller recording (or one of another format)");
    RecordingHeader h;
    h.version = j.at("version").get<std::string>();
    h.seed = j.at("seed").get<std::uint64_t>();
    h.assetsHash = j.at("assets").get<std::string>();
    h.screenWidth = j.at("screen").at(0).get<int>();
    h.screenHeight = j.at("screen").at(1).get<int>();
    h.frameTime = j.at("frameTime").get<float>();
    // The frame time is tested as a negated range so that NaN, which fails each comparison, is
    // refused too. Zero is out, exactly 1 is in.
    if (h.screenWidth <= 0 || h.screenHeight <= 0 || !(h.frameTime > 0 && h.frameTime <= 1))
        throw RecordingError("screen size or frame time out of range");
    for (const auto& [key, value] : j.at("save").items())
        h.saveData[key] = value.get<int>();
    for (const json& o : j.at("overrides"))
        h.overrides.emplace_back(o.at(0).get<std::string>(), o.at(1).get<std::string>());
    return h;
}

json WriteHeader(const RecordingHeader& h) {
    // Pairs in an array, not keys of an object, so the order and any repeated path are kept.
    json overrides = json::array();
    for (const auto& [path, value] : h.overrides)
        overrides.push_back({path, value});
    return {{"teller-recording", kFormat},
            {"version", h.version},
            {"seed", h.seed},
            {"assets", h.assetsHash},
            {"screen", {h.screenWidth, h.screenHeight}},
            {"frameTime", h.frameTime},
            {"save", h.saveData},
            {"overrides", overrides}};
}

}  // namespace

Recording ReadRecording(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw RecordingError(name + ": not a regular file");
    // On failure file_size returns the largest possible value, so a size that cannot be found is
    // refused here as well.
    if (std::filesystem::file_size(file, ec) > kMaxRecordingBytes)
        throw RecordingError(name + ": larger than " + std::to_string(kMaxRecordingBytes >> 20) +
                             " MB");
    std::ifstream in(file);
    if (!in)
        throw RecordingError(name + ": cannot be read");
    Recording r;
    std::string line;
    int number = 0;
    // Starts below 0 so that frame 0 is accepted. Several lines may share a frame: 5, 5, 6 passes,
    // 5, 4 does not.
    std::int64_t lastFrame = -1;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped but still counted, so the header has to stand on the very first
        // line.
        if (line.empty())
            continue;
        try {
            const json j = json::parse(line);
            if (number == 1) {
                r.header = ReadHeader(j);
                continue;
            }
            if (r.end)
                throw RecordingError("a line after the end of the run");
            const std::int64_t frame = j.at("f").get<std::int64_t>();
            if (frame < lastFrame || frame < 0)
                throw RecordingError("frames out of order");
            lastFrame = frame;
            r.lastFrame = frame;
            // The contains tests are needed: on a const json, operator[] with an absent key is
            // undefined behaviour.
            if (j.contains("p")) {
                const json& p = j["p"];
                RecordedInput input{frame, RecordedInput::Kind::Pointer, {}, {}};
                input.pointer.pointerId = p.at(0).get<int>();
                const int phase = p.at(1).get<int>();
                // Checked before the cast, with Cancel taken as the highest phase; a phase added
                // after it would be refused until this bound moves.
                if (phase < 0 || phase > static_cast<int>(PointerPhase::Cancel))
                    throw RecordingError("unknown pointer phase");
                input.pointer.phase = static_cast<PointerPhase>(phase);
                input.pointer.position = {p.at(2).get<float>(), p.at(3).get<float>()};
                r.inputs.push_back(input);
            } else if (j.contains("k")) {
                r.inputs.push_back(
                    {frame, RecordedInput::Kind::Key, {}, j["k"].get<std::string>()});
            } else if (j.contains("w")) {
                r.inputs.push_back(
                    {frame, RecordedInput::Kind::Window, {}, j["w"].get<std::string>()});
            } else if (j.contains("c")) {
                RecordedCheckPoint point{frame, ParseHash(j["c"]), {}};
                // The "o" object is required even when nothing changed; CheckPoint then writes it
                // as {}.
                for (const auto& [path, hash] : j.at("o").items())
                    point.changed.emplace_back(path, ParseHash(hash));
                r.checkPoints.push_back(std::move(point));
            } else if (j.contains("end")) {
                r.end = RecordedEnd{frame, ParseHash(j["end"]), j.at("money").get<long long>(),
                                    j.at("levels").get<long long>()};
            } else {
                throw RecordingError("unknown line");
            }
        } catch (const RecordingError& e) {
            throw RecordingError(name + ": line " + std::to_string(number) + ": " + e.what());
        } catch (const std::exception& e) {
            // Parse errors, missing keys and wrong types from the JSON library arrive here and
            // leave as RecordingError with file and line.
            throw RecordingError(name + ": line " + std::to_string(number) + ": " + e.what());
        }
    }
    if (number == 0)
        throw RecordingError(name + ": empty");
    return r;
}

// Opening truncates, so an existing file of that name loses its content at once.
RecordingWriter::RecordingWriter(const std::filesystem::path& file, const RecordingHeader& header)
    : file_(file), out_(file, std::ios::trunc) {
    if (!out_)
        throw RecordingError(file.string() + ": cannot be written");
    Line(WriteHeader(header).dump());
    out_.flush();
}

void RecordingWriter::Line(const std::string& line) {
    // Ends with a plain newline, so inputs are buffered until a check point or the end flushes
    // them. If the process dies, the inputs since the last flush may be lost.
    out_ << line << '\n';
    if (!out_)
        throw RecordingError(file_.string() + ": cannot be written");
}

void RecordingWriter::Input(const RecordedInput& input) {
    json j = {{"f", input.frame}};
    switch (input.kind) {
        case RecordedInput::Kind::Pointer:
            // ReadRecording takes these four by position, and the phase as its enum number, so
            // neither this order nor the numbering of PointerPhase can change without breaking old
            // files.
            j["p"] = {input.pointer.pointerId, static_cast<int>(input.pointer.phase),
                      input.pointer.position.x, input.pointer.position.y};
            break;
        case RecordedInput::Kind::Key:
            j["k"] = input.text;
            break;
        case RecordedInput::Kind::Window:
            j["w"] = input.text;
            break;
    }
    Line(j.dump());
}

void RecordingWriter::CheckPoint(const RecordedCheckPoint& point) {
    json objects = json::object();
    // A path listed twice keeps just its last hash, since the paths are the keys of the object.
    for (const auto& [path, hash] : point.changed)
        objects[path] = HashToHex(hash);
    Line(json{{"f", point.frame}, {"c", HashToHex(point.hash)}, {"o", objects}}.dump());
    out_.flush();
}

void RecordingWriter::End(const RecordedEnd& end) {
    Line(json{{"f", end.frame},
              {"end", HashToHex(end.hash)},
              {"money", end.money},
              {"levels", end.levels}}
             .dump());
    out_.flush();
}

}  // namespace teller
