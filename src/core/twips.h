#pragma once
// Design sizes are in twips (1/1440 inch), as the windows were drawn; each front end turns them into its
// own pixels.
namespace nimbrel {

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

}  // namespace nimbrel
