#pragma once
// A shop entry's icon as a record; kept for level data, nothing reads it.
#include "platform/Image.h"
#include "platform/Ref.h"

struct ShopItemLister {
  th::Ref<th::Image> itemIcon;
};
