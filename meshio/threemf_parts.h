#pragma once
// What the two 3MF writers of the library share: the package's parts as text.
// The native one (threemf_writer.cpp) zips them with libzip; the web build's
// (web/wasm/threemf_web.cpp), which has no libzip, stores them in a ZIP of its
// own. Internal to the library.

#include "mesh_writers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace prim {

// The model part (3D/3dmodel.model): the core model as XML, one mesh object per
// scene object with faces, each with its colour as a base material, all of them
// build items, in `unit`, z up; every position the shortest decimal that reads
// back as its float. In pieces, to be read one after another: a large mesh's
// vertices and triangles are formatted in blocks on the threads.
struct ThreeMfModel {
    struct Piece {
        std::string bytes;         // the text, or what `pack` made of it
        std::size_t textSize = 0;  // the text's
        std::uint32_t crc = 0;     // what `pack` says of the text
    };
    std::vector<Piece> pieces;
    std::size_t size = 0;  // of all the pieces' text
};

// `pack`, where given, is called on each piece once its text is made, on the
// thread that made it (a writer's compression, its CRC).
ThreeMfModel threeMfModel(const Scene& scene, LengthUnit unit, void (*pack)(ThreeMfModel::Piece&) = nullptr);

// The package's two other parts, [Content_Types].xml and _rels/.rels.
extern const char threeMfContentTypes[];
extern const char threeMfRelationships[];

// False, with `error` the line that names them, when an object of the scene is
// open (openObjects): 3MF holds closed solids only.
bool closedForThreeMf(const OutputFile& out, const Scene& scene, std::string& error);

} // namespace prim
