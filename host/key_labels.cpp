// The design's key labels. Alone in its file: a firmware's own labels,
// linked as an object, leave this archive member unused.
#include "key_labels.h"

const char* const g_keyLabels[KEY_LABEL_COUNT] = {"+", "-", "切换", "确定", "取消"};
