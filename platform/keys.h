/*
 * keys.h -- the key words the platform hands out.
 *
 * A key word is ASCII in the low byte (0 for special keys) and the PC
 * keyboard scan code in the high byte; the shift state is a bit set.
 */
#ifndef ZAL_PLATFORM_KEYS_H
#define ZAL_PLATFORM_KEYS_H

#define KEY_ASCII(k)  ((k) & 0x00FF)
#define KEY_SCAN(k)   (((k) >> 8) & 0x00FF)

#define PCKEY_ENTER     0x1C0D
#define PCKEY_ESC       0x011B
#define PCKEY_BACKSPACE 0x0E08
#define PCKEY_TAB       0x0F09
#define PCKEY_SHIFT_TAB 0x0F00
#define PCKEY_UP        0x4800
#define PCKEY_DOWN      0x5000
#define PCKEY_LEFT      0x4B00
#define PCKEY_RIGHT     0x4D00
#define PCKEY_PGUP      0x4900
#define PCKEY_PGDN      0x5100
#define PCKEY_HOME      0x4700
#define PCKEY_END       0x4F00
#define PCKEY_INS       0x5200
#define PCKEY_DEL       0x5300
#define PCKEY_F1        0x3B00
#define PCKEY_F2        0x3C00
#define PCKEY_F3        0x3D00
#define PCKEY_F4        0x3E00
#define PCKEY_F5        0x3F00
#define PCKEY_F6        0x4000
#define PCKEY_F7        0x4100
#define PCKEY_F8        0x4200
#define PCKEY_F9        0x4300
#define PCKEY_F10       0x4400

#define SHIFT_RIGHT   0x01
#define SHIFT_LEFT    0x02
#define SHIFT_CTRL    0x04
#define SHIFT_ALT     0x08
#define SHIFT_SCROLL  0x10

#endif /* ZAL_PLATFORM_KEYS_H */
