// texture_generator: draws the textures the project makes itself into PNG files.
//
//     texture_generator ASSETS_DIR CONFIG_JSON [OUT_DIR]
//
// Files go to their path under OUT_DIR (default: ASSETS_DIR). The bank's floor: stone tiles with
// the light falling off toward the walls. The ID cards: for every client of the config, four
// faces: the genuine card (guilloche, header band,
// the client's own portrait, a holographic seal) and three fakes that each break one mark a
// player can learn: no seal, someone else's photo, a smudged name field. Colours are read from
// the client model's materials so the portrait matches the figure at the counter. The output is
// deterministic: the same input gives the same bytes, which the tests check against the
// committed files.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/PixelImage.h"

namespace {

using teller::Color;

constexpr int kCardWidth = 768;  // the card's face is 0.36 x 0.23 m
constexpr int kCardHeight = 490;
constexpr int kSamples = 3;  // supersampling per axis, for smooth edges
constexpr float kPi = 3.14159265f;

Color Hex(const std::string& hex) {
    auto byte = [&](int i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
    return {byte(0), byte(1), byte(2), 1};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

Color Hue(float h) {
    const float r = 0.5f + 0.5f * std::cos(2 * kPi * (h + 0.0f));
    const float g = 0.5f + 0.5f * std::cos(2 * kPi * (h - 1.0f / 3));
    const float b = 0.5f + 0.5f * std::cos(2 * kPi * (h - 2.0f / 3));
    return {r, g, b, 1};
}

// A canvas in width units: x from 0 to 1 across, y from 0 to height() down.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          w_(width * kSamples),
          h_(height * kSamples),
          px_(static_cast<std::size_t>(w_) * h_) {}

    float height() const { return static_cast<float>(height_) / width_; }

    // Later drawing is scaled by `scale` and moved by (x, y), in canvas units: a card drawn
    // into a wider lesson picture keeps its own coordinates.
    void SetView(float scale, float x, float y) { viewScale_ = scale, viewX_ = x, viewY_ = y; }

    // Paints every sample inside [x0, x1] x [y0, y1] for which `shade` gives a colour.
    template <typename Shade>
    void Fill(float x0, float y0, float x1, float y1, Shade shade) {
        const float s = static_cast<float>(w_) * viewScale_;
        const float ox = viewX_ * w_, oy = viewY_ * w_;
        const int i0 = std::max(0, static_cast<int>(ox + x0 * s)),
                  i1 = std::min(w_, int(ox + x1 * s) + 1);
        const int j0 = std::max(0, static_cast<int>(oy + y0 * s)),
                  j1 = std::min(h_, int(oy + y1 * s) + 1);
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                const float x = (i + 0.5f - ox) / s, y = (j + 0.5f - oy) / s;
                Color c;
                if (shade(x, y, c))
                    Over(px_[j * w_ + i], c);
            }
    }

    void Rect(float x0, float y0, float x1, float y1, Color c, float radius = 0) {
        Fill(x0, y0, x1, y1, [&](float x, float y, Color& out) {
            const float dx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
            const float dy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
            out = c;
            return dx * dx + dy * dy <= radius * radius;
        });
    }

    void Ellipse(float cx, float cy, float rx, float ry, Color c) {
        Fill(cx - rx, cy - ry, cx + rx, cy + ry, [&](float x, float y, Color& out) {
            const float u = (x - cx) / rx, v = (y - cy) / ry;
            out = c;
            return u * u + v * v <= 1;
        });
    }

    void Ring(float cx, float cy, float r0, float r1, Color c) {
        Fill(cx - r1, cy - r1, cx + r1, cy + r1, [&](float x, float y, Color& out) {
            const float d = std::hypot(x - cx, y - cy);
            out = c;
            return d >= r0 && d <= r1;
        });
    }

    // A stroke of round ends from a to b.
    void Line(float ax, float ay, float bx, float by, float width, Color c) {
        const float r = width / 2;
        Fill(std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r,
             [&](float x, float y, Color& out) {
                 const float vx = bx - ax, vy = by - ay;
                 const float len2 = vx * vx + vy * vy;
                 const float t =
                     len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0f, 1.0f) : 0;
                 out = c;
                 return std::hypot(x - ax - t * vx, y - ay - t * vy) <= r;
             });
    }

    // A convex or concave polygon, even-odd filled.
    void Polygon(const std::vector<std::pair<float, float>>& p, Color c) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto [x, y] : p) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        Fill(x0, y0, x1, y1, [&](float x, float y, Color& out) {
            bool inside = false;
            for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                const auto [xi, yi] = p[i];
                const auto [xj, yj] = p[j];
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
            out = c;
            return inside;
        });
    }

    teller::PixelImage Resolve() const {
        teller::PixelImage image;
        image.width = width_;
        image.height = height_;
        image.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                float sum[3] = {0, 0, 0};
                for (int j = 0; j < kSamples; ++j)
                    for (int i = 0; i < kSamples; ++i) {
                        const Color& c = px_[(y * kSamples + j) * w_ + x * kSamples + i];
                        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                    }
                std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
                for (int k = 0; k < 3; ++k) {
                    const float v = sum[k] / (kSamples * kSamples);
                    out[k] =
                        static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                }
                out[3] = 255;
            }
        return image;
    }

private:
    static void Over(Color& dst, Color src) {
        dst = Mix(dst, WithAlpha(src, 1), src.a);
        dst.a = 1;
    }

    int width_, height_, w_, h_;
    float viewScale_ = 1, viewX_ = 0, viewY_ = 0;
    std::vector<Color> px_;
};

struct Look {
    std::string name;
    Color skin, hair, shirt, scarf;
    bool hasScarf = false, glasses = false, beard = false;
    std::string hairStyle, wrongFace;
};

// Where things sit on the card, in card units (width 1).
struct Layout {
    float photoX0 = 0.045f, photoY0 = 0.2f, photoX1 = 0.33f, photoY1 = 0.59f;
    float fieldX0 = 0.37f, fieldX1 = 0.95f;
    float nameY = 0.355f, numberY = 0.455f;              // the rule under each printed field
    float sealX = 0.315f, sealY = 0.54f, sealR = 0.07f;  // over the photo's corner
};

const Color kNavy = Hex("#1D3557");
const Color kPaper = Hex("#EEF4FA");
const Color kGuilloche = Hex("#C7DBEE");
const Color kGold = Hex("#D4A82C");

void Portrait(Canvas& c, const Layout& l, const Look& look) {
    const float cx = (l.photoX0 + l.photoX1) / 2;
    const float w = l.photoX1 - l.photoX0, h = l.photoY1 - l.photoY0;
    c.Rect(l.photoX0 - 0.008f, l.photoY0 - 0.008f, l.photoX1 + 0.008f, l.photoY1 + 0.008f,
           Hex("#FFFFFF"), 0.01f);
    c.Fill(l.photoX0, l.photoY0, l.photoX1, l.photoY1, [&](float, float y, Color& out) {
        out = Mix(Hex("#B9D7E8"), Hex("#8FB8D0"), (y - l.photoY0) / h);
        return true;
    });
    const float headY = l.photoY0 + h * 0.42f, headRx = w * 0.25f, headRy = h * 0.25f;
    // Shoulders, clipped to the photo.
    c.Fill(l.photoX0, l.photoY0, l.photoX1, l.photoY1, [&](float x, float y, Color& out) {
        const float u = (x - cx) / (w * 0.5f), v = (y - (l.photoY1 + h * 0.08f)) / (h * 0.3f);
        out = look.shirt;
        return u * u + v * v <= 1;
    });
    c.Rect(cx - headRx * 0.38f, headY + headRy * 0.6f, cx + headRx * 0.38f, headY + headRy * 1.45f,
           Mix(look.skin, Hex("#000000"), 0.12f));
    if (look.hasScarf)
        c.Rect(cx - headRx * 0.75f, headY + headRy * 1.2f, cx + headRx * 0.75f,
               headY + headRy * 1.55f, look.scarf, 0.01f);
    const Color darker = Mix(look.hair, Hex("#000000"), 0.18f);
    if (look.hairStyle == "bob")  // falls to the jaw at the sides, behind the face
        c.Rect(cx - headRx * 1.28f, headY - headRy * 1.25f, cx + headRx * 1.28f,
               headY + headRy * 0.85f, darker, headRx * 0.9f);
    else if (look.hairStyle == "long")  // down past the shoulders, behind the face
        c.Rect(cx - headRx * 1.3f, headY - headRy * 1.2f, cx + headRx * 1.3f,
               std::min(l.photoY1, headY + headRy * 2.1f), darker, headRx * 0.8f);
    else if (look.hairStyle == "headscarf")  // wraps the head and falls over the shoulders
        c.Rect(cx - headRx * 1.38f, headY - headRy * 1.32f, cx + headRx * 1.38f,
               std::min(l.photoY1, headY + headRy * 1.9f), look.hair, headRx * 1.1f);
    c.Ellipse(cx - headRx, headY + headRy * 0.05f, headRx * 0.18f, headRy * 0.22f, look.skin);
    c.Ellipse(cx + headRx, headY + headRy * 0.05f, headRx * 0.18f, headRy * 0.22f, look.skin);
    c.Ellipse(cx, headY, headRx, headRy, look.skin);
    if (look.hairStyle == "bob") {
        // A fringe that stops above the brows, so the eyes stay clear.
        c.Fill(cx - headRx * 1.1f, headY - headRy * 1.15f, cx + headRx * 1.1f,
               headY - headRy * 0.35f, [&](float x, float y, Color& out) {
                   const float u = (x - cx) / (headRx * 1.08f), v = (y - headY) / (headRy * 1.1f);
                   out = look.hair;
                   return u * u + v * v <= 1 && y < headY - headRy * (0.42f - 0.1f * u * u);
               });
    } else if (look.hairStyle == "ring") {
        // Bald crown, a grey ring over the ears, a moustache.
        c.Ellipse(cx - headRx * 0.95f, headY - headRy * 0.2f, headRx * 0.2f, headRy * 0.35f,
                  look.hair);
        c.Ellipse(cx + headRx * 0.95f, headY - headRy * 0.2f, headRx * 0.2f, headRy * 0.35f,
                  look.hair);
        c.Ellipse(cx, headY + headRy * 0.42f, headRx * 0.42f, headRy * 0.1f, look.hair);
    } else if (look.hairStyle == "short" || look.hairStyle == "bun" || look.hairStyle == "long") {
        // A cap of hair over the crown with a straight hairline above the brows.
        c.Fill(cx - headRx * 1.1f, headY - headRy * 1.15f, cx + headRx * 1.1f,
               headY - headRy * 0.3f, [&](float x, float y, Color& out) {
                   const float u = (x - cx) / (headRx * 1.06f), v = (y - headY) / (headRy * 1.08f);
                   out = look.hair;
                   return u * u + v * v <= 1 && y < headY - headRy * (0.48f - 0.2f * u * u);
               });
        if (look.hairStyle == "bun")
            c.Ellipse(cx, headY - headRy * 1.18f, headRx * 0.42f, headRy * 0.3f, look.hair);
    } else if (look.hairStyle == "headscarf") {
        // The scarf's edge frames the face from the brow round the cheeks.
        c.Fill(cx - headRx * 1.2f, headY - headRy * 1.25f, cx + headRx * 1.2f,
               headY + headRy * 1.1f, [&](float x, float y, Color& out) {
                   const float u = (x - cx) / (headRx * 1.16f), v = (y - headY) / (headRy * 1.2f);
                   const float fu = (x - cx) / (headRx * 0.8f),
                               fv = (y - headY - headRy * 0.12f) / (headRy * 0.86f);
                   out = look.hair;
                   return u * u + v * v <= 1 && fu * fu + fv * fv > 1;
               });
    } else if (look.hairStyle == "spiky") {
        std::vector<std::pair<float, float>> spikes;
        const int n = 7;
        for (int i = 0; i <= n; ++i) {
            const float a = kPi * (1.0f + static_cast<float>(i) / n);
            spikes.push_back({cx + std::cos(a) * headRx * 1.02f,
                              headY + std::sin(a) * headRy * 0.8f - headRy * 0.15f});
            if (i < n) {
                const float m = kPi * (1.0f + (i + 0.5f) / n);
                spikes.push_back({cx + std::cos(m) * headRx * 1.25f,
                                  headY + std::sin(m) * headRy * 1.3f - headRy * 0.1f});
            }
        }
        spikes.push_back({cx + headRx * 0.9f, headY - headRy * 0.45f});
        spikes.push_back({cx - headRx * 0.9f, headY - headRy * 0.45f});
        c.Polygon(spikes, look.hair);
    }
    const Color ink = Hex("#2B2D42");
    const float eyeY = headY - headRy * 0.05f, eyeDx = headRx * 0.4f;
    for (const float s : {-1.0f, 1.0f}) {
        c.Ellipse(cx + s * eyeDx, eyeY, headRx * 0.13f, headRy * 0.13f, ink);
        c.Line(cx + s * eyeDx - headRx * 0.17f, eyeY - headRy * 0.26f,
               cx + s * eyeDx + headRx * 0.17f, eyeY - headRy * 0.3f, headRx * 0.07f,
               Mix(look.hair, ink, 0.4f));
    }
    // Dark lenses, as the glasses the figure wears at the counter.
    if (look.glasses)
        for (const float s : {-1.0f, 1.0f}) {
            c.Ellipse(cx + s * eyeDx, eyeY, headRx * 0.3f, headRx * 0.3f, Hex("#1B1B1E"));
            c.Ellipse(cx + s * eyeDx - headRx * 0.1f, eyeY - headRx * 0.1f, headRx * 0.07f,
                      headRx * 0.06f, WithAlpha(Hex("#FFFFFF"), 0.35f));
            c.Line(cx - eyeDx + headRx * 0.3f, eyeY, cx + eyeDx - headRx * 0.3f, eyeY,
                   headRx * 0.06f, Hex("#1B1B1E"));
        }
    if (look.beard) {
        c.Fill(cx - headRx, headY + headRy * 0.1f, cx + headRx, headY + headRy * 1.15f,
               [&](float x, float y, Color& out) {
                   const float u = (x - cx) / (headRx * 0.98f), v = (y - headY) / (headRy * 1.08f);
                   out = look.hair;
                   return u * u + v * v <= 1 && y > headY + headRy * (0.45f - 0.25f * u * u);
               });
        c.Ellipse(cx, headY + headRy * 0.42f, headRx * 0.3f, headRy * 0.1f, look.skin);
    }
    // A small smile.
    for (int i = 0; i < 8; ++i) {
        const float a0 = kPi * (0.2f + 0.6f * i / 8), a1 = kPi * (0.2f + 0.6f * (i + 1) / 8);
        const float mx = cx, my = headY + headRy * 0.3f, r = headRx * 0.35f;
        c.Line(mx + std::cos(a0) * r, my + std::sin(a0) * r * 0.6f, mx + std::cos(a1) * r,
               my + std::sin(a1) * r * 0.6f, headRx * 0.07f, Hex("#8C3B3B"));
    }
}

// The holographic seal: a scalloped gold rosette round a rainbow disc with a star.
void Seal(Canvas& c, const Layout& l) {
    const float cx = l.sealX, cy = l.sealY, r = l.sealR;
    for (int i = 0; i < 16; ++i) {
        const float a = 2 * kPi * i / 16;
        c.Ellipse(cx + std::cos(a) * r * 0.92f, cy + std::sin(a) * r * 0.92f, r * 0.2f, r * 0.2f,
                  kGold);
    }
    c.Ellipse(cx, cy, r * 0.96f, r * 0.96f, kGold);
    c.Fill(cx - r, cy - r, cx + r, cy + r, [&](float x, float y, Color& out) {
        const float d = std::hypot(x - cx, y - cy) / (r * 0.78f);
        const float a = std::atan2(y - cy, x - cx) / (2 * kPi);
        out = Mix(Hue(a * 2 + d * 0.6f), Hex("#FFFFFF"), 0.45f);
        return d <= 1;
    });
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + kPi * i / 5;
        const float rr = (i % 2 == 0 ? 0.55f : 0.24f) * r;
        star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    c.Polygon(star, WithAlpha(Hex("#FFFFFF"), 0.9f));
    c.Ring(cx, cy, r * 0.74f, r * 0.8f, Mix(kGold, Hex("#FFFFFF"), 0.3f));
}

// Ink that missed its mark: grey blots and a smear across the name field, light enough that the
// printed name still reads through them.
void Smudge(Canvas& c, const Layout& l) {
    const Color ink = WithAlpha(Hex("#4A5268"), 0.62f);
    const float y = l.nameY - 0.05f;
    const float blots[][3] = {{0.44f, 0.0f, 0.045f},   {0.5f, 0.015f, 0.055f},
                              {0.57f, -0.01f, 0.04f},  {0.62f, 0.02f, 0.03f},
                              {0.47f, -0.03f, 0.03f},  {0.66f, -0.015f, 0.02f},
                              {0.72f, 0.025f, 0.012f}, {0.4f, 0.04f, 0.014f}};
    for (const auto& b : blots)
        c.Ellipse(b[0], y + b[1], b[2] * 1.6f, b[2] * 1.25f, ink);
    c.Line(0.42f, y + 0.01f, 0.78f, y - 0.005f, 0.028f, WithAlpha(Hex("#4A5268"), 0.5f));
    c.Ellipse(0.81f, y + 0.03f, 0.008f, 0.008f, ink);
    c.Ellipse(0.76f, y - 0.035f, 0.006f, 0.006f, ink);
}

enum class Flaw { None, NoSeal, WrongPhoto, Smudged };

// The card's face in card units (width 1), through the canvas's view.
void DrawCard(Canvas& c, const Look& owner, const Look& photo, Flaw flaw) {
    const Layout l;
    const float h = static_cast<float>(kCardHeight) / kCardWidth;
    c.Rect(0, 0, 1, h, kPaper);
    // Fine guilloche waves: hard to copy, easy to recognise.
    for (int k = 0; k < 14; ++k) {
        const float base = 0.08f + k * 0.035f;
        for (int i = 0; i < 60; ++i) {
            const float x0 = i / 60.0f, x1 = (i + 1) / 60.0f;
            auto wave = [&](float x) {
                return base + 0.018f * std::sin(x * 2 * kPi * 3 + k * 0.7f);
            };
            c.Line(x0, wave(x0), x1, wave(x1), 0.0025f, kGuilloche);
        }
    }
    c.Rect(0, 0, 1, 0.13f, kNavy);
    c.Rect(0, 0.13f, 1, 0.14f, kGold);
    c.Rect(0, h - 0.035f, 1, h, kNavy);
    // A hairline frame inset from the edge.
    c.Fill(0, 0, 1, h, [&](float x, float y, Color& out) {
        const float d = std::min({x, 1 - x, y, h - y});
        out = WithAlpha(kNavy, 0.6f);
        return d > 0.018f && d < 0.021f && y > 0.14f && y < h - 0.035f;
    });
    Portrait(c, l, flaw == Flaw::WrongPhoto ? photo : owner);
    for (const float y : {l.nameY, l.numberY})
        c.Rect(l.fieldX0, y, l.fieldX1, y + 0.004f, WithAlpha(kNavy, 0.45f));
    if (flaw != Flaw::NoSeal)
        Seal(c, l);
    if (flaw == Flaw::Smudged)
        Smudge(c, l);
}

teller::PixelImage CardFace(const Look& owner, const Look& photo, Flaw flaw) {
    Canvas c(kCardWidth, kCardHeight);
    DrawCard(c, owner, photo, flaw);
    return c.Resolve();
}

// The lesson pictures of the outcome panels: the card as the client showed it on the left, a
// column on the right with what the clerk should have compared. In lesson units the card spans
// x 0 to kLessonCard; its own marks are drawn in card units through the view.
constexpr int kLessonWidth = 1152;
constexpr float kLessonCard = static_cast<float>(kCardWidth) / kLessonWidth;
const Color kMarkRed = Hex("#D62839");
const Color kTickGreen = Hex("#2A9D5C");

// A red ring drawn twice, white under red, so it reads on the navy bands and on the paper.
void MarkRing(Canvas& c, float cx, float cy, float rx, float ry) {
    for (const auto& [widen, colour] :
         {std::pair{0.005f, Hex("#FFFFFF")}, std::pair{0.0f, kMarkRed}}) {
        c.Fill(cx - rx - 0.04f, cy - ry - 0.04f, cx + rx + 0.04f, cy + ry + 0.04f,
               [&, widen = widen, colour = colour](float x, float y, Color& out) {
                   const float u = (x - cx) / rx, v = (y - cy) / ry;
                   const float d = std::sqrt(u * u + v * v) * std::min(rx, ry);
                   out = colour;
                   return std::abs(d - std::min(rx, ry)) <= 0.009f + widen;
               });
    }
}

// A green disc with a white tick.
void Tick(Canvas& c, float cx, float cy, float r) {
    c.Ellipse(cx, cy, r * 1.12f, r * 1.12f, Hex("#FFFFFF"));
    c.Ellipse(cx, cy, r, r, kTickGreen);
    const Color white = Hex("#FFFFFF");
    c.Line(cx - r * 0.5f, cy + r * 0.02f, cx - r * 0.12f, cy + r * 0.4f, r * 0.28f, white);
    c.Line(cx - r * 0.12f, cy + r * 0.4f, cx + r * 0.52f, cy - r * 0.38f, r * 0.28f, white);
}

// Where each mark of a genuine card is ticked, in card units, and the row of the legend in the
// column (lesson units) where its small picture stands; the panels put its word beside it.
struct TickedMark {
    float x, y, rowY;
};
const TickedMark kMarks[] = {
    {0.93f, 0.3f, 0.085f},    // the printed name
    {0.07f, 0.225f, 0.21f},   // the photo
    {0.315f, 0.54f, 0.335f},  // the seal
};
constexpr float kLegendX = 0.725f;  // lesson units: the legend's pictures, words to their right

teller::PixelImage Lesson(const Look& owner, const Look& photo, Flaw flaw) {
    Canvas c(kLessonWidth, kCardHeight);
    c.Rect(0, 0, 1, c.height(), Hex("#FFFFFF"));
    c.SetView(kLessonCard, 0, 0);
    DrawCard(c, owner, photo, flaw);
    const Layout l;
    switch (flaw) {
        case Flaw::None: {
            for (const TickedMark& m : kMarks)
                Tick(c, m.x, m.y, 0.05f);
            // The legend: a name line, a face and a seal, each with its tick.
            c.SetView(1, 0, 0);
            const float r = 0.032f;
            const TickedMark& name = kMarks[0];
            for (int i = 0; i < 3; ++i)
                c.Rect(kLegendX - r + i * r * 0.72f, name.rowY - r * 0.7f,
                       kLegendX - r + i * r * 0.72f + r * 0.55f, name.rowY + r * 0.3f, kNavy,
                       0.002f);
            c.Rect(kLegendX - r, name.rowY + r * 0.55f, kLegendX + r, name.rowY + r * 0.7f,
                   WithAlpha(kNavy, 0.6f));
            Layout face;
            face.photoX0 = kLegendX - r, face.photoX1 = kLegendX + r;
            face.photoY0 = kMarks[1].rowY - r * 1.37f, face.photoY1 = kMarks[1].rowY + r * 1.37f;
            Portrait(c, face, owner);
            Layout seal;
            seal.sealX = kLegendX, seal.sealY = kMarks[2].rowY, seal.sealR = r * 1.1f;
            Seal(c, seal);
            break;
        }
        case Flaw::NoSeal: {
            // Where the seal should sit: a dashed ghost of it, circled.
            for (int i = 0; i < 12; ++i) {
                const float a0 = 2 * kPi * i / 12, a1 = a0 + kPi / 12;
                c.Line(l.sealX + std::cos(a0) * l.sealR, l.sealY + std::sin(a0) * l.sealR,
                       l.sealX + std::cos(a1) * l.sealR, l.sealY + std::sin(a1) * l.sealR, 0.008f,
                       WithAlpha(kNavy, 0.5f));
            }
            MarkRing(c, l.sealX, l.sealY, l.sealR * 1.55f, l.sealR * 1.55f);
            // In the column: the seal a genuine card carries there.
            c.SetView(1, 0, 0);
            Layout big;
            big.sealX = (kLessonCard + 1) / 2, big.sealY = c.height() * 0.45f, big.sealR = 0.09f;
            Seal(c, big);
            Tick(c, big.sealX + 0.075f, big.sealY - 0.075f, 0.03f);
            break;
        }
        case Flaw::WrongPhoto: {
            MarkRing(c, (l.photoX0 + l.photoX1) / 2, (l.photoY0 + l.photoY1) / 2,
                     (l.photoX1 - l.photoX0) * 0.6f, (l.photoY1 - l.photoY0) * 0.58f);
            // In the column: the face of the client at the counter, not equal to the photo.
            c.SetView(1, 0, 0);
            Layout face;
            face.photoX0 = kLessonCard + 0.06f, face.photoX1 = 0.975f;
            const float faceH =
                (face.photoX1 - face.photoX0) * (l.photoY1 - l.photoY0) / (l.photoX1 - l.photoX0);
            face.photoY0 = (c.height() - faceH) / 2, face.photoY1 = face.photoY0 + faceH;
            Portrait(c, face, owner);
            const float nx = kLessonCard + 0.03f, ny = c.height() / 2;
            for (const float dy : {-0.014f, 0.014f})
                c.Line(nx - 0.022f, ny + dy, nx + 0.022f, ny + dy, 0.01f, kMarkRed);
            c.Line(nx + 0.014f, ny - 0.036f, nx - 0.014f, ny + 0.036f, 0.01f, kMarkRed);
            break;
        }
        case Flaw::Smudged: {
            MarkRing(c, 0.6f, l.nameY - 0.045f, 0.26f, 0.118f);
            // In the column: a name field printed clean, ticked.
            c.SetView(1, 0, 0);
            const float x0 = kLessonCard + 0.05f, x1 = 0.97f, y = c.height() * 0.5f;
            const float bars[][2] = {{0, 0.05f}, {0.065f, 0.1f}, {0.115f, 0.16f}, {0.175f, 0.2f}};
            for (const auto& b : bars)
                c.Rect(x0 + b[0], y - 0.055f, x0 + b[1], y - 0.01f, kNavy, 0.004f);
            c.Rect(x0, y, x1, y + 0.004f, WithAlpha(kNavy, 0.45f));
            Tick(c, x1 - 0.03f, y - 0.09f, 0.03f);
            break;
        }
    }
    return c.Resolve();
}

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return nlohmann::json::parse(in);
}

Color MaterialColor(const std::string& assets, const std::string& material) {
    return Hex(ReadJson(assets + "/" + material).at("color").get<std::string>());
}

// Stone tiles in two tones with grout, lit by a pool of light over the middle of the room.
teller::PixelImage Floor(const nlohmann::json& j) {
    const int width = j.at("pixels")[0].get<int>(), height = j.at("pixels")[1].get<int>();
    const float metresX = j.at("metres")[0].get<float>(), metresZ = j.at("metres")[1].get<float>();
    const float tile = j.at("tile").get<float>(), falloff = j.at("falloff").get<float>();
    const Color light = Hex(j.at("light")), dark = Hex(j.at("dark")), grout = Hex(j.at("grout"));
    Canvas c(width, height);
    const float h = c.height();
    const float perMetre = 1.0f / metresX;  // canvas units per metre
    const float groutWidth = 0.025f * perMetre;
    c.Fill(0, 0, 1, h, [&](float x, float y, Color& out) {
        const float mx = x / perMetre, mz = y / perMetre;
        const int ix = static_cast<int>(std::floor(mx / tile)),
                  iz = static_cast<int>(std::floor(mz / tile));
        // A little variation per tile so the floor does not read as a flat sheet.
        const unsigned hash =
            static_cast<unsigned>(ix * 73856093) ^ static_cast<unsigned>(iz * 19349663);
        const float jitter = static_cast<float>(hash % 1000) / 1000.0f * 0.25f;
        Color base = Mix((ix + iz) % 2 == 0 ? light : dark, grout, jitter * 0.3f);
        const float fx = mx - ix * tile, fz = mz - iz * tile;
        const float edge = std::min({fx, tile - fx, fz, tile - fz}) * perMetre;
        if (edge < groutWidth)
            base = grout;
        // Light pool: bright along the middle, darker toward the side walls and corners.
        const float u = (mx / metresX - 0.5f) * 2, v = (mz / metresZ - 0.5f) * 2;
        const float shade = 1.0f - falloff * std::clamp(0.7f * u * u + 0.3f * v * v, 0.0f, 1.0f);
        out = {base.r * shade, base.g * shade, base.b * shade, 1};
        return true;
    });
    return c.Resolve();
}

void Write(const std::string& path, const teller::PixelImage& image) {
    std::string error;
    if (!teller::WritePng(path, image, &error))
        throw std::runtime_error(error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: texture_generator ASSETS_DIR CONFIG_JSON [OUT_DIR]\n");
        return 2;
    }
    try {
        const std::string assets = argv[1];
        const nlohmann::json config = ReadJson(argv[2]);
        const std::string out = argc > 3 ? std::string(argv[3]) : assets;
        const nlohmann::json& floor = config.at("floor");
        const std::string floorPath = out + "/" + floor.at("output").get<std::string>();
        std::filesystem::create_directories(std::filesystem::path(floorPath).parent_path());
        Write(floorPath, Floor(floor));

        const nlohmann::json& cards = config.at("idCards");
        const std::string cardDir = out + "/" + cards.at("output").get<std::string>();
        std::filesystem::create_directories(cardDir);
        std::map<std::string, Look> looks;
        std::vector<std::string> order;
        for (const auto& j : cards.at("clients")) {
            Look look;
            look.name = j.at("name").get<std::string>();
            look.skin = MaterialColor(assets, j.at("skin"));
            look.hair = MaterialColor(assets, j.at("hair"));
            look.shirt = MaterialColor(assets, j.at("shirt"));
            if (j.contains("scarf")) {
                look.scarf = MaterialColor(assets, j.at("scarf"));
                look.hasScarf = true;
            }
            look.hairStyle = j.at("hairStyle").get<std::string>();
            look.glasses = j.value("glasses", false);
            look.beard = j.value("beard", false);
            look.wrongFace = j.at("wrongFace").get<std::string>();
            looks[look.name] = look;
            order.push_back(look.name);
        }
        const std::pair<Flaw, const char*> faces[] = {{Flaw::None, "Genuine"},
                                                      {Flaw::NoSeal, "FakeNoSeal"},
                                                      {Flaw::WrongPhoto, "FakeWrongPhoto"},
                                                      {Flaw::Smudged, "FakeSmudged"}};
        for (const std::string& name : order) {
            const Look& owner = looks.at(name);
            const Look& other = looks.at(owner.wrongFace);
            for (const auto& [flaw, suffix] : faces) {
                Write(cardDir + "/ID" + name + suffix + ".png", CardFace(owner, other, flaw));
                Write(cardDir + "/ID" + name + suffix + "Lesson.png", Lesson(owner, other, flaw));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "texture_generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
