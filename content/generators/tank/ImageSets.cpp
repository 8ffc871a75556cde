// Floors and backgrounds: one picture per set; every background has a "_r" reflection companion.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ContentModels.h"
#include "MeshBuilder.h"
#include "Paint.h"

namespace content {

namespace {

std::vector<uint8_t> Set(const char16_t* name, tank::ImageData image) {
    tank::BackdropFileData s;
    s.head.imageCount = 1;
    // Stops one short of kSetNameChars, which cuts a longer name and leaves the last place for the
    // terminator.
    for (int i = 0; name[i] && i < tank::kSetNameChars - 1; ++i) s.head.name[i] = name[i];
    s.images.push_back(Single(std::move(image)));
    return tank::WriteBackdropFile(s);
}

// The noise seeds are constants, so a floor comes out the same in every build.
tank::ImageData Floor(int kind) {
    return Paint(128, 128, [=](float u, float v) {
        switch (kind) {
            case 0: {  // fine sand
                const float n = Fractal(u, v, 8, 1, 5);
                return Argb(Mix({0.72f, 0.64f, 0.48f}, {0.92f, 0.86f, 0.7f}, n));
            }
            case 1: {  // gravel: cells of small stones
                const float n = Noise(u, v, 24, 2), e = Noise(u, v, 48, 3);
                return Argb(Mix(Mix({0.3f, 0.28f, 0.26f}, {0.65f, 0.6f, 0.55f}, n), {0.15f, 0.14f, 0.12f},
                                e > 0.75f ? 0.6f : 0.0f));
            }
            case 2: {  // coloured pebbles
                const float n = Noise(u, v, 12, 4);
                // Two thresholds turn smooth noise into patches of three flat colours; n = 0.5
                // gives the blue one. The finer noise below darkens some spots strongly, as gaps
                // between the pebbles.
                const Rgb c = n < 0.33f   ? Rgb{0.7f, 0.35f, 0.3f}
                              : n < 0.66f ? Rgb{0.3f, 0.45f, 0.7f}
                                          : Rgb{0.85f, 0.8f, 0.7f};
                return Argb(Mix(c, {0.1f, 0.1f, 0.1f}, Noise(u, v, 36, 5) > 0.8f ? 0.7f : 0.1f));
            }
            default: {  // dark planted soil
                const float n = Fractal(u, v, 6, 6, 5);
                return Argb(Mix({0.12f, 0.09f, 0.06f}, {0.35f, 0.27f, 0.18f}, n));
            }
        }
    });
}

tank::ImageData Background(int kind, bool reflection) {
    return Paint(256, 128, [=](float u, float v0) {
        // Everything below uses v, never v0, so the reflection shows the same picture upside down:
        // its row at 0.25 is painted like the row at 0.75 of the plain one.
        const float v = reflection ? 1.0f - v0 : v0;
        Rgb c = Mix({0.2f, 0.45f, 0.6f}, {0.02f, 0.12f, 0.22f}, v);  // water, lighter at the top
        switch (kind) {
            case 0: {  // plant silhouettes
                const float h = 0.35f + 0.4f * Fractal(u, 0.5f, 16, 7, 3);
                // Here 1 - v is the height above the bottom, and h the height of the plants at
                // this u. The weight swings between 0.1 and 0.9, which draws the stems.
                if (1.0f - v < h) c = Mix(c, {0.05f, 0.22f, 0.08f}, 0.8f * std::sin(u * 160.0f) * 0.5f + 0.5f);
                break;
            }
            case 1: {  // a rocky wall
                const float n = Fractal(u, v, 6, 8, 5);
                c = Mix(c, Mix({0.25f, 0.24f, 0.22f}, {0.5f, 0.47f, 0.42f}, n), 0.85f);
                break;
            }
            case 2: {  // open water with rays
                // The high power narrows the waves to thin beams: a sine of 0.9 leaves only 0.28.
                // Cutting off negative values first matters, as the even power would turn them
                // into extra beams. The last factor fades the rays towards the bottom.
                const float ray = std::pow(std::max(0.0f, std::sin((u + v * 0.3f) * 18.0f)), 12.0f) * (1 - v);
                c = Mix(c, {0.7f, 0.9f, 1.0f}, ray * 0.5f);
                break;
            }
            default: {  // deep jungle green
                c = Mix({0.15f, 0.35f, 0.2f}, {0.02f, 0.08f, 0.04f}, v);
                c = Mix(c, {0.02f, 0.15f, 0.05f}, Fractal(u, v, 8, 9, 4) * 0.7f);
                break;
            }
        }
        // The reflection is darker, with blue dimmed a little less than red and green.
        if (reflection) c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.75f};
        return Argb(c);
    });
}

}  // namespace

// The position in each name list is also the kind passed to Floor or Background, so names and
// switch cases must keep the same order. File numbers start at 1, and a background and its
// reflection carry the same display name.
void AddImageSets(std::vector<ContentFile>& out) {
    const char16_t* floors[4] = {u"Fine Sand", u"River Gravel", u"Coloured Pebbles", u"Planted Soil"};
    const char16_t* backs[4] = {u"Water Plants", u"Rock Wall", u"Open Water", u"Deep Green"};
    char name[64];
    for (int i = 0; i < 4; ++i) {
        snprintf(name, sizeof name, "floors/floor_%02d.bckx", i + 1);
        out.push_back({name, Set(floors[i], Floor(i))});
        snprintf(name, sizeof name, "backgrounds/background_%02d.bckx", i + 1);
        out.push_back({name, Set(backs[i], Background(i, false))});
        snprintf(name, sizeof name, "backgrounds/background_%02d_r.bckx", i + 1);
        out.push_back({name, Set(backs[i], Background(i, true))});
    }
}

std::vector<ContentFile> BuildTankContent() {
    std::vector<ContentFile> files;
    AddSharedModels(files);
    AddTanks(files);
    AddFish(files);
    AddPlants(files);
    AddDecorations(files);
    AddEquipment(files);
    AddCreatures(files);
    // Runs last, so its twelve pictures close the list.
    AddImageSets(files);
    return files;
}

}  // namespace content
