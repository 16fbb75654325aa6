#!/usr/bin/env python3
"""Writes the skins: data/skin/<name>.skn (one Qt style sheet per skin name) and the octopus
background data/pulpo.skn with its picture data/pulpo.png.

Every skin is the one sheet template below filled from a row of SKINS: four colours (window,
button, accent, and the text colour on the window) and a shape (corner radius, border width,
button finish). A change of the shared rules is an edit of TEMPLATE; run the script again and
commit its output. Python standard library only; the output is deterministic.
"""

import math
import struct
import zlib
from pathlib import Path

DATA = Path(__file__).resolve().parent.parent / "data"

# name, file name, window, button, accent, window text, radius, border, finish
# finish: "flat", "gradient" (top light to bottom dark) or "glass" (a bright upper half).
SKINS = [
    ("Azul", "Blue", "#1f4e8c", "#2f6fc4", "#f2c230", "#ffffff", 4, 1, "gradient"),
    ("B-Studio", None, "#2b2b2b", "#4a4a4a", "#e8542f", "#f0f0f0", 2, 1, "flat"),
    ("Chizh", None, "#e9f2d8", "#9cc45a", "#3f7d20", "#1d2b10", 8, 1, "glass"),
    ("Comander", None, "#3a4030", "#5d6b45", "#c9a227", "#e8e4cf", 0, 2, "flat"),
    ("Cool Breeze", None, "#d9f1f7", "#7cc9dc", "#1a8fb0", "#0e3440", 10, 1, "glass"),
    ("Copper", None, "#4a2a1a", "#a65e2e", "#f0a050", "#fbe6d4", 3, 1, "gradient"),
    ("Corona", None, "#fff6d6", "#f2b830", "#b2401b", "#3a2a00", 6, 2, "gradient"),
    ("DogmaX", None, "#161a22", "#28303e", "#46c3ff", "#c9d6e8", 0, 1, "flat"),
    ("Droid", None, "#202124", "#3b3d42", "#a4c639", "#e6e6e6", 5, 1, "flat"),
    ("Green", None, "#dcefdc", "#4fa84f", "#1e6b1e", "#102810", 4, 1, "gradient"),
    ("Gris", None, "#c8c8c8", "#a8a8a8", "#585858", "#1c1c1c", 2, 1, "gradient"),
    ("GT3", None, "#101010", "#b01818", "#ffd200", "#f4f4f4", 1, 2, "glass"),
    ("KOZ", None, "#2e2340", "#5a3f85", "#ff7ac6", "#eadcff", 7, 1, "gradient"),
    ("LaST v1-2", None, "#0d2b2b", "#1f5c5c", "#4fe0c0", "#d2f5ef", 0, 1, "glass"),
    ("Mac", None, "#ececec", "#ffffff", "#3875d7", "#1a1a1a", 9, 1, "glass"),
    ("Mains", None, "#f3e6cf", "#c9a676", "#7a4b12", "#3a2508", 3, 1, "flat"),
    ("Messenger", None, "#e4eefa", "#a9c8ee", "#2d6cc0", "#12294a", 6, 1, "glass"),
    ("Metallic", None, "#9ea7b0", "#cfd6dd", "#3d5366", "#121a22", 2, 1, "glass"),
    ("MMD", None, "#3b0d0d", "#7a1c1c", "#f3c969", "#f6e2e2", 4, 1, "gradient"),
    ("Neo", None, "#000000", "#0a2a0a", "#00ff41", "#8cff9e", 0, 1, "flat"),
    ("Neophil", None, "#e6e0f5", "#b3a2e3", "#5b3fb5", "#211542", 12, 1, "glass"),
    ("Nightshade", None, "#1a1028", "#33204f", "#9b6bff", "#dccfff", 3, 1, "gradient"),
    ("Office", None, "#f5f6f7", "#e1e6ee", "#2b579a", "#1e1e1e", 0, 1, "flat"),
    ("Orange Graf", None, "#3a2a1e", "#e07a1f", "#ffd39a", "#fff1e0", 2, 2, "gradient"),
    ("O-Universe", None, "#0b1030", "#23306e", "#ff9a3c", "#d8e0ff", 10, 1, "glass"),
    ("Paper", None, "#fbf8ef", "#f0ead6", "#8a6d3b", "#3c3426", 1, 1, "flat"),
    ("Real", None, "#14213d", "#1f3a70", "#fca311", "#e5e5e5", 5, 1, "gradient"),
    ("sknR", None, "#ffe8e8", "#ff8c8c", "#c0142c", "#400810", 6, 1, "gradient"),
    ("SoftCrystal", None, "#eef6ff", "#cfe6ff", "#5fa8e8", "#23415e", 14, 1, "glass"),
    ("St", None, "#e0e0d0", "#b8b89c", "#6b6b3a", "#2a2a18", 0, 2, "flat"),
    ("Steel", None, "#5e6870", "#87929c", "#d9e2ea", "#f2f5f7", 1, 1, "gradient"),
    ("TopSecret", None, "#1b1b14", "#3e3d2a", "#d6c25a", "#e8e2b8", 0, 1, "flat"),
    ("Tp", None, "#d6f0e8", "#6fc7ad", "#0f6e55", "#0b2a21", 8, 1, "flat"),
    ("White", None, "#ffffff", "#f4f4f4", "#7a7a7a", "#202020", 4, 1, "flat"),
    ("Winaqua", None, "#e8eef5", "#8fc0f0", "#1c6fd8", "#0d2238", 11, 1, "glass"),
    ("Xtreme XP", None, "#ece9d8", "#3b8b2e", "#0a246a", "#000000", 3, 1, "gradient"),
    ("Zega", None, "#0c0c24", "#1c1c5c", "#00c8ff", "#cfe8ff", 2, 2, "glass"),
    ("Zhelezo", None, "#3c3c3c", "#6a6a6a", "#ff5a1f", "#e0e0e0", 0, 3, "gradient"),
    ("Zippo", None, "#c0c4c8", "#e3e6e9", "#c28a00", "#1e2024", 6, 1, "glass"),
]

TEMPLATE = """/* {name}: a dunmora skin, written by scripts/make_skins.py. */
QWidget {{ background-color: {window}; color: {text}; selection-background-color: {accent};
  selection-color: {accent_text}; }}
QLabel {{ background: transparent; color: {text}; }}
QToolTip {{ background-color: {base}; color: {base_text}; border: 1px solid {accent}; padding: 2px; }}
QPushButton {{ {button_fill} color: {button_text}; border: {border}px solid {edge};
  border-radius: {radius}px; padding: 3px 10px; min-height: 18px; }}
QPushButton:hover {{ border-color: {accent}; }}
QPushButton:pressed {{ background-color: {button_dark}; }}
QPushButton:default {{ border-color: {accent}; }}
QPushButton:disabled {{ background-color: {disabled}; color: {disabled_text}; }}
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox {{ background-color: {base}; color: {base_text};
  border: {border}px solid {edge}; border-radius: {small_radius}px; padding: 1px 3px; }}
QLineEdit:read-only {{ background-color: {base_dim}; }}
QLineEdit:disabled, QTextEdit:disabled {{ color: {disabled_text}; }}
QListView, QListWidget, QTreeView, QTableView {{ background-color: {base}; color: {base_text};
  alternate-background-color: {base_dim}; border: {border}px solid {edge}; }}
QListView::item:selected, QTreeView::item:selected {{ background-color: {accent}; color: {accent_text}; }}
QListView::indicator, QCheckBox::indicator {{ width: 12px; height: 12px; border: 1px solid {edge};
  background-color: {base}; border-radius: {check_radius}px; }}
QListView::indicator:checked, QCheckBox::indicator:checked {{ background-color: {accent};
  border-color: {text}; }}
QRadioButton::indicator {{ width: 12px; height: 12px; border: 1px solid {edge};
  background-color: {base}; border-radius: 7px; }}
QRadioButton::indicator:checked {{ background-color: {accent}; border-color: {text}; }}
QCheckBox, QRadioButton {{ background: transparent; color: {text}; spacing: 6px; }}
QCheckBox:disabled, QRadioButton:disabled {{ color: {disabled_text}; }}
QComboBox {{ {button_fill} color: {button_text}; border: {border}px solid {edge};
  border-radius: {small_radius}px; padding: 1px 18px 1px 4px; min-height: 18px; }}
QComboBox:editable {{ background-color: {base}; color: {base_text}; }}
QComboBox::drop-down {{ subcontrol-origin: padding; subcontrol-position: top right; width: 16px;
  border-left: 1px solid {edge}; }}
QComboBox::down-arrow {{ image: none; width: 0; height: 0; border-left: 4px solid transparent;
  border-right: 4px solid transparent; border-top: 6px solid {button_text}; }}
QComboBox QAbstractItemView {{ background-color: {base}; color: {base_text}; border: 1px solid {edge};
  selection-background-color: {accent}; selection-color: {accent_text}; }}
QGroupBox {{ border: {border}px solid {edge}; border-radius: {radius}px; margin-top: 14px;
  padding-top: 4px; }}
QGroupBox::title {{ subcontrol-origin: margin; left: 8px; padding: 0 3px; color: {text}; }}
QProgressBar {{ background-color: {base}; color: {base_text}; border: {border}px solid {edge};
  border-radius: {small_radius}px; text-align: center; }}
QProgressBar::chunk {{ background-color: {accent}; border-radius: {small_radius}px; }}
QMenuBar {{ background-color: {window}; color: {text}; }}
QMenuBar::item:selected {{ background-color: {accent}; color: {accent_text}; }}
QMenu {{ background-color: {base}; color: {base_text}; border: 1px solid {edge}; }}
QMenu::item {{ padding: 3px 22px 3px 20px; }}
QMenu::item:selected {{ background-color: {accent}; color: {accent_text}; }}
QMenu::item:disabled {{ color: {disabled_text}; }}
QMenu::separator {{ height: 1px; background: {edge}; margin: 3px 6px; }}
QMenu::indicator {{ width: 10px; height: 10px; border: 1px solid {edge}; }}
QMenu::indicator:checked {{ background-color: {accent}; }}
QScrollBar:vertical {{ background-color: {groove}; width: 14px; margin: 14px 0; border: none; }}
QScrollBar:horizontal {{ background-color: {groove}; height: 14px; margin: 0 14px; border: none; }}
QScrollBar::handle {{ background-color: {button}; border: 1px solid {edge}; border-radius: {handle_radius}px; }}
QScrollBar::handle:vertical {{ min-height: 20px; }}
QScrollBar::handle:horizontal {{ min-width: 20px; }}
QScrollBar::handle:hover {{ background-color: {accent}; }}
QScrollBar::add-line, QScrollBar::sub-line {{ background-color: {button}; border: 1px solid {edge};
  subcontrol-origin: margin; }}
QScrollBar::add-line:vertical {{ height: 14px; subcontrol-position: bottom; }}
QScrollBar::sub-line:vertical {{ height: 14px; subcontrol-position: top; }}
QScrollBar::add-line:horizontal {{ width: 14px; subcontrol-position: right; }}
QScrollBar::sub-line:horizontal {{ width: 14px; subcontrol-position: left; }}
QScrollBar::add-page, QScrollBar::sub-page {{ background: none; }}
QSlider::groove:horizontal {{ height: 6px; background-color: {groove}; border-radius: 3px; }}
QSlider::handle:horizontal {{ width: 12px; margin: -4px 0; background-color: {button};
  border: 1px solid {edge}; border-radius: 6px; }}
QTabWidget::pane {{ border: {border}px solid {edge}; }}
QTabBar::tab {{ background-color: {button}; color: {button_text}; padding: 3px 10px;
  border: 1px solid {edge}; }}
QTabBar::tab:selected {{ background-color: {accent}; color: {accent_text}; }}
"""


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def hexc(colour):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c))) for c in colour)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(a, b)))


def luminance(colour):
    r, g, b = rgb(colour)
    return 0.299 * r + 0.587 * g + 0.114 * b


def readable_on(colour):
    return "#101010" if luminance(colour) > 140 else "#f8f8f8"


def sheet(row):
    name, _, window, button, accent, text, radius, border, finish = row
    dark = luminance(window) < 110
    base = mix(window, "#ffffff" if not dark else "#000000", 0.75 if not dark else 0.35)
    if not dark:
        base = mix(base, "#ffffff", 0.6)
    button_light = mix(button, "#ffffff", 0.35)
    button_dark = mix(button, "#000000", 0.3)
    if finish == "flat":
        fill = "background-color: %s;" % button
    elif finish == "gradient":
        fill = ("background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %s, stop:1 %s);"
                % (button_light, button_dark))
    else:
        fill = ("background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %s, "
                "stop:0.49 %s, stop:0.5 %s, stop:1 %s);"
                % (mix(button, "#ffffff", 0.6), button_light, button, button_dark))
    values = dict(
        name=name, window=window, text=text, accent=accent, accent_text=readable_on(accent),
        base=base, base_text=readable_on(base), base_dim=mix(base, window, 0.3),
        button=button, button_dark=button_dark, button_fill=fill,
        button_text=readable_on(button), edge=mix(button, "#000000", 0.45) if not dark
        else mix(button, "#ffffff", 0.25), border=border, radius=radius,
        small_radius=min(radius, 4), check_radius=min(radius, 3), handle_radius=min(radius, 6),
        disabled=mix(button, window, 0.6), disabled_text=mix(text, window, 0.55),
        groove=mix(window, base, 0.5),
    )
    return TEMPLATE.format(**values)


# The octopus background: a window of 560 x 230 pixels.
WIDTH, HEIGHT = 560, 230
ELEMENTS = [
    # name, kind, left, top, right, bottom, style, align
    ("TextBox", "place", 270, 16, 452, 40, None, None),
    ("descargar", "place", 458, 14, 550, 42, None, None),
    ("webpagina", "place", 174, 20, 268, 38, None, None),
    ("buscavideos", "place", 20, 180, 190, 208, None, None),
    ("tamaño", "text", 174, 58, 270, 78, "color: #ffffff; font: bold 9pt;", "left"),
    ("tamaño2", "text", 272, 58, 368, 78, "color: #ffe680; font: bold 9pt;", "left"),
    ("descargando", "text", 174, 84, 270, 104, "color: #ffffff; font: bold 9pt;", "left"),
    ("descargando2", "text", 272, 84, 368, 104, "color: #ffe680; font: bold 9pt;", "left"),
    ("TextField", "text", 378, 56, 548, 92, "color: #ffd21f; font: bold 18pt;", "center"),
    ("velocidadinter", "text", 378, 94, 548, 112, "color: #e0f4ff; font: 9pt;", "center"),
    ("nombrevideo", "text", 152, 134, 548, 156, "color: #ffffff; font: bold 9pt;", "left"),
]

OCTOPUS_STYLE = """/* The octopus window: sea-blue picture, orange buttons. */
QWidget { color: #ffffff; selection-background-color: #ff8a3d; selection-color: #101010; }
QLabel { background: transparent; color: #ffffff; font-weight: bold; }
QToolTip { background-color: #fff4e0; color: #402000; border: 1px solid #ff8a3d; }
QPushButton { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffb070,
  stop:1 #e0601a); color: #2a1000; border: 1px solid #8a3000; border-radius: 12px;
  padding: 3px 10px; font-weight: bold; }
QPushButton:hover { border-color: #ffffff; }
QPushButton:pressed { background-color: #c04e10; }
QPushButton:disabled { background-color: #c9a48a; color: #6a5040; }
QLineEdit { background-color: #f2fbff; color: #c00000; border: 2px solid #ff8a3d;
  border-radius: 9px; padding: 1px 6px; }
QLineEdit:disabled { background-color: #c6d8e0; }
QMenu { background-color: #fff4e0; color: #402000; border: 1px solid #8a3000; }
QMenu::item:selected { background-color: #ff8a3d; color: #101010; }
"""


def pulpo_skn():
    lines = ["; The octopus background of the main window (data/README.md).",
             "[window pulpo]", "picture=pulpo.png", ""]
    for name, kind, left, top, right, bottom, style, align in ELEMENTS:
        lines += ["[element %s]" % name, "kind=%s" % kind,
                  "rect=%d,%d,%d,%d" % (left, top, right, bottom)]
        if style:
            lines.append("style=%s" % style)
        if align:
            lines.append("align=%s" % align)
        lines.append("")
    lines.append("[style]")
    return "\n".join(lines) + "\n" + OCTOPUS_STYLE


class Canvas:
    """An RGB picture drawn with 3 x 3 supersampling for smooth edges."""

    S = 3

    def __init__(self, width, height):
        self.w, self.h = width * self.S, height * self.S
        self.px = bytearray(self.w * self.h * 3)

    def shade(self, fn):
        for y in range(self.h):
            for x in range(self.w):
                colour = fn(x / self.S, y / self.S)
                i = (y * self.w + x) * 3
                self.px[i:i + 3] = bytes(colour)

    def shape(self, inside, colour, alpha=1.0, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w / self.S, self.h / self.S)
        for y in range(max(0, int(y0 * self.S)), min(self.h, int(y1 * self.S) + 1)):
            for x in range(max(0, int(x0 * self.S)), min(self.w, int(x1 * self.S) + 1)):
                if inside(x / self.S, y / self.S):
                    i = (y * self.w + x) * 3
                    for c in range(3):
                        self.px[i + c] = round(self.px[i + c] * (1 - alpha) + colour[c] * alpha)

    def png(self):
        s = self.S
        w, h = self.w // s, self.h // s
        rows = bytearray()
        for y in range(h):
            rows.append(0)
            for x in range(w):
                for c in range(3):
                    total = 0
                    for dy in range(s):
                        row = ((y * s + dy) * self.w + x * s) * 3 + c
                        total += sum(self.px[row + dx * 3] for dx in range(s))
                    rows.append(total // (s * s))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def rounded(box, radius):
    x0, y0, x1, y1 = box

    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def pulpo_png():
    canvas = Canvas(WIDTH, HEIGHT)

    def sea(x, y):
        t = y / HEIGHT
        wave = 6 * math.sin(x / 37.0 + y / 23.0)
        return (round(18 + 20 * t + wave), round(92 - 40 * t + wave), round(150 - 50 * t + wave))
    canvas.shade(sea)
    # Bubbles.
    for i in range(14):
        bx, by, br = 40 + (i * 97) % 500, 12 + (i * 53) % 200, 2 + i % 4
        canvas.shape(lambda x, y, bx=bx, by=by, br=br: (x - bx) ** 2 + (y - by) ** 2 <= br * br,
                     (200, 235, 255), 0.35, (bx - br, by - br, bx + br, by + br))
    # Panels behind the texts and places.
    for box in [(168, 10, 554, 48), (168, 52, 372, 110), (374, 52, 554, 116), (146, 130, 554, 160)]:
        canvas.shape(rounded(box, 10), (10, 30, 60), 0.45, box)
    # The octopus: eight tentacles, the head, the eyes and a smile.
    body = (236, 92, 150)
    for k in range(8):
        base_x = 30 + k * 15

        def tentacle(x, y, base_x=base_x, k=k):
            if y < 70 or y > 128:
                return False
            t = (y - 70) / 58.0
            centre = base_x + 10 * math.sin(t * 5 + k) + (k - 3.5) * 10 * t
            half = 7 * (1 - t) + 1.5
            return abs(x - centre) <= half
        canvas.shape(tentacle, body, 1.0, (0, 68, 170, 130))
    canvas.shape(lambda x, y: ((x - 82) / 62) ** 2 + ((y - 52) / 46) ** 2 <= 1, body, 1.0,
                 (18, 4, 146, 100))
    canvas.shape(lambda x, y: ((x - 66) / 16) ** 2 + ((y - 38) / 10) ** 2 <= 1, (255, 170, 205),
                 0.6, (48, 26, 84, 50))
    for ex in (62, 102):
        canvas.shape(lambda x, y, ex=ex: (x - ex) ** 2 + (y - 56) ** 2 <= 121, (255, 255, 255),
                     1.0, (ex - 12, 44, ex + 12, 68))
        canvas.shape(lambda x, y, ex=ex: (x - ex - 2) ** 2 + (y - 58) ** 2 <= 30, (30, 20, 40),
                     1.0, (ex - 6, 50, ex + 10, 66))
    canvas.shape(lambda x, y: 76 <= y <= 80 and abs(x - 82) <= 14 * math.sqrt(max(0, 1 - ((y - 72) / 9) ** 2)) + 0.1
                 and ((x - 82) / 14) ** 2 + ((y - 70) / 10) ** 2 >= 0.7, (120, 20, 60), 1.0,
                 (66, 70, 98, 82))
    return canvas.png()


def main():
    names = [row[0] for row in SKINS]
    assert len(names) == 39 and len(set(names)) == 39
    sheets = set()
    for row in SKINS:
        text = sheet(row)
        assert text not in sheets
        sheets.add(text)
        (DATA / "skin" / ((row[1] or row[0]) + ".skn")).write_text(text, encoding="utf-8")
    (DATA / "pulpo.skn").write_text(pulpo_skn(), encoding="utf-8")
    (DATA / "pulpo.png").write_bytes(pulpo_png())


if __name__ == "__main__":
    main()
