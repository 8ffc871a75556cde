// The default 3D content: every model and image set of the program folder, built procedurally.
#pragma once

#include <string>
#include <vector>

#include "tank/ContentFiles.h"

namespace content {

// A file of the content set: path relative to the program folder and its bytes.
struct ContentFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

void AddSharedModels(std::vector<ContentFile>& out);    // bubble, caustics holder, beam, food, surface
void AddTanks(std::vector<ContentFile>& out);           // tanks\*.tnkx
void AddFish(std::vector<ContentFile>& out);            // brine fish\*.fshx with _j and _f variants
void AddPlants(std::vector<ContentFile>& out);          // basic\*.plnx
void AddDecorations(std::vector<ContentFile>& out);     // basic\*.b3dx
void AddEquipment(std::vector<ContentFile>& out);       // equipment\*.b3dx
void AddCreatures(std::vector<ContentFile>& out);       // marine creature\*.b3dx, *.plnx
void AddCreaturePlants(std::vector<ContentFile>& out);  // marine creature\*.plnx
void AddImageSets(std::vector<ContentFile>& out);       // floors\floor_%02d.bckx, backgrounds\background_%02d(_r).bckx

// Every file of the set.
std::vector<ContentFile> BuildTankContent();

// The tank types (small 60, large 120 and medium 90 cm: ids 1, 2, 3), which the main lights are made
// for: inner width, height, depth, water level, the file tag, display name and price.
struct TankSize {
    int id;
    float width, height, depth, water;
    const char* tag;
    const char16_t* name;
    int price;
};
const std::vector<TankSize>& TankSizes();

}  // namespace content
