// The second names and descriptions of the models, by catalogue id; the shop and the reference book
// show them beside the preview.
#include "ContentModels.h"
#include "MeshBuilder.h"

namespace content {

namespace {

struct ModelTexts {
    int kind;  // 0 fish, 1 basic, 2 tank, 3 plant
    int id;
    const char16_t* zooName;
    const char16_t* description;
};

const ModelTexts kTexts[] = {
    {2, 1, nullptr, u"A small glass tank of 60 cm for a few small fish and plants. A good first tank."},
    {2, 2, nullptr, u"A large glass tank of 120 cm with room for big schools, tall plants and many decorations."},
    {2, 3, nullptr, u"A medium glass tank of 90 cm: room for a school of fish and a planted corner."},
    {0, 1, u"Cyanolinea rapida",
     u"A slim, fast swimmer with a glowing blue stripe. Blue Streaks feel safest in a group and dart through the "
     u"middle of the tank together."},
    {0, 2, u"Pterophyllum fasciatum",
     u"A tall, calm fish with black bands across its silver body. It glides slowly between the plants and likes "
     u"a tank with room above and below."},
    {0, 3, u"Poecilia lyrata",
     u"A small, lively fish with a spotted body and a wide lyre-shaped tail. Guppies are easy to keep and breed "
     u"readily."},
    {0, 4, u"Carassius cometa",
     u"A golden fish with a long, flowing tail. Gold Comets grow large and are hungry all day, so they need a "
     u"roomy tank."},
    {1, 101, nullptr,
     u"A pile of smooth river stones with a little algae. Fish like to rest in the gaps between them."},
    {1, 102, nullptr, u"A twisted root of old driftwood. Its branches give shy fish a place to hide."},
    {1, 103, nullptr, u"A little stone castle with two towers and an open door that fish can swim through."},
    {1, 104, nullptr,
     u"A small lantern that glows on the floor of the tank. It draws power from the tank's light socket."},
    {3, 201, nullptr, u"Long, thin leaves that sway gently in the current. Grows well in any tank."},
    {3, 202, nullptr, u"A sturdy plant with broad, sword-shaped leaves for the back of the tank."},
    {3, 203, nullptr, u"A feathery red plant that brings warm colour to the tank."},
    {1, 301, nullptr,
     u"A hood light made for the small tank. It lights the water from above and makes the plants grow."},
    {1, 302, nullptr,
     u"A hood light made for the large tank. It lights the water from above and makes the plants grow."},
    {1, 303, nullptr,
     u"A hood light made for the medium tank. It lights the water from above and makes the plants grow."},
    {1, 311, nullptr, u"A quiet sponge filter that keeps the water clean. The one that fits your tank is delivered."},
    {1, 321, nullptr,
     u"Feeds your fish on its own at set times while you are away. The one that fits your tank is "
     u"delivered."},
    {1, 331, nullptr, u"Sends up streams of fine bubbles from the floor of the tank."},
    {3, 401, nullptr, u"A soft sea anemone whose many tentacles wave in the water."},
    {1, 402, nullptr, u"A bright orange starfish that lies still on the floor."},
};

void Put(tank::ModelHeaderRecord& h, int32_t at, int32_t chars, const char16_t* text) {
    if (!text) return;
    for (int32_t i = 0; text[i] && i < chars - 1; ++i) h.name[at + i] = text[i];
}

}  // namespace

void SetModelTexts(tank::ModelHeaderRecord& h) {
    // Per-tank equipment variants (id + 1000 x tank type) share the texts of their device.
    const int32_t id = h.catalogueId > 1000 ? h.catalogueId % 1000 : h.catalogueId;
    for (const ModelTexts& t : kTexts) {
        if (t.kind != h.kind || t.id != id || !t.description) continue;
        Put(h, tank::kZooNameAt, tank::kZooNameChars, t.zooName);
        Put(h, tank::kDescriptionAt, tank::kDescriptionChars, t.description);
        return;
    }
}

}  // namespace content
