// The five keys' labels, in the order plus, minus, switch, ok, cancel, as
// the window's buttons and the About box show them. key_labels.cpp holds the
// design's; a firmware built with brellix_add_firmware(... KEYS ...) links a
// generated definition of its own, which the linker takes instead.
#ifndef BRELLIX_KEY_LABELS_H
#define BRELLIX_KEY_LABELS_H

enum { KEY_LABEL_PLUS, KEY_LABEL_MINUS, KEY_LABEL_SWITCH, KEY_LABEL_OK, KEY_LABEL_CANCEL, KEY_LABEL_COUNT };

/** UTF-8 text of each key's button. */
extern const char* const g_keyLabels[KEY_LABEL_COUNT];

#endif
