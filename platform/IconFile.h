#pragma once

// Icon files and their images, as the resource compiler and LoadIcon see them: an icon file holds
// a directory of images, each a PNG or a device-independent bitmap followed by its AND mask.

#include "platform/win32/user/Resources.h"

#include <QIcon>
#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// The images of an icon file, in directory order, as the images of one icon group; their data
// points into `file`. Empty when the header or any entry is malformed or reaches past the file.
std::vector<IconImage> IconImagesFromFile(std::span<const uint8_t> file);

// Decodes one image of an icon group into ARGB32: a PNG, or a bitmap of 1, 4, 8, 24 or 32 bits per
// pixel with its mask (a 32-bit bitmap with any alpha uses its alpha, else its mask). A null image
// when the data is malformed: a header that does not add up, a palette index past the palette, or
// bytes missing or left over.
QImage DecodeIconImage(std::span<const uint8_t> data);

// An icon of an icon group's images, decoded when a size is first asked for: of the images of one
// size the deepest colour stands for it, and a size not in the group is drawn from the nearest
// larger image. An image that does not decode is passed over for the next. The group's data must
// outlive the icon. Only the image that stands for preferredSide is decoded here; a null icon when
// no image of the group decodes.
QIcon IconFromGroup(std::span<const IconImage> group, int preferredSide);

} // namespace platform
