# SPDX-License-Identifier: GPL-3.0-or-later
"""Small catalogues for the end-to-end tests, written byte for byte.

A film record is 712 bytes; its texts are short strings (a length byte, then
the windows-1251 characters, padded to the field's capacity). Only the fields
the tests look at are filled; the rest stays zero, as in a slot never stored.
The posters are solid-colour JPEGs, so a screenshot tells which poster a cell
or the preview shows.
"""

import hashlib
import os
import struct

from PIL import Image

RECORD_SIZE = 712
# (offset, capacity) of the text fields that the tests fill.
TITLE = (4, 140)
CATEGORY = (145, 80)
YEAR = (226, 4)
POSTER_NAME = (654, 10)
MAGNET_HASH = (665, 40)
DIRECTOR = (261, 64)
CAST = ((326, 80), (407, 80), (488, 80), (569, 80))
FLAGS = 650  # IsFilm, IsCartoon, IsSoviet, IsRussian, a byte each
DESCRIPTION_ROW = 706

POSTER_SIZE = (180, 250)


def short_string(text, capacity):
    data = text.encode("cp1251")
    if len(data) > capacity:
        raise ValueError(f"{text!r} is longer than its field of {capacity}")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def set_text(record, field, text):
    """Puts text into the record's field (offset, capacity)."""
    offset, capacity = field
    data = short_string(text, capacity)
    record[offset : offset + len(data)] = data


def film_record(number, title, poster_name="", magnet_hash="", category="", year=""):
    record = bytearray(RECORD_SIZE)
    struct.pack_into("<i", record, 0, number)
    for field, text in (
        (TITLE, title),
        (CATEGORY, category),
        (YEAR, year),
        (POSTER_NAME, poster_name),
        (MAGNET_HASH, magnet_hash),
    ):
        set_text(record, field, text)
    struct.pack_into("<H", record, DESCRIPTION_ROW, 0)
    return bytes(record)


def solid_jpeg(path, colour, size=POSTER_SIZE):
    # No chroma subsampling and a high quality keep a solid colour within a few
    # levels of what was asked for.
    Image.new("RGB", size, colour).save(path, "JPEG", quality=95, subsampling=0)


class Film:
    def __init__(self, number, title, poster_name, magnet_hash, colour):
        self.number = number
        self.title = title
        self.poster_name = poster_name
        self.magnet_hash = magnet_hash
        self.colour = colour


def palette(count):
    """Distinct colours, at least 60 levels apart in some channel, none dark."""
    levels = (40, 100, 160, 220)
    colours = [(r, g, b) for r in levels for g in levels for b in levels]
    if count > len(colours):
        raise ValueError(f"only {len(colours)} distinct colours")
    # A fixed stride through the cube, so neighbouring cells differ strongly.
    return [colours[(i * 37) % len(colours)] for i in range(count)]


def make_films(count):
    films = []
    for number, colour in enumerate(palette(count), start=1):
        films.append(
            Film(
                number,
                f"Ёлка №{number} — проверка",
                f"p{number:03d}",
                hashlib.sha1(f"film {number}".encode()).hexdigest().upper(),
                colour,
            )
        )
    return films


def write_catalogue(folder, films, broken_posters=(), records=None):
    """Writes base/records.dat (the films' bare records, or the bytes records
    when given) and the posters; films whose numbers are in broken_posters
    get a poster file that is not a JPEG."""
    posters = os.path.join(folder, "base", "posters")
    os.makedirs(posters, exist_ok=True)
    if records is None:
        records = b"".join(
            film_record(film.number, film.title, film.poster_name, film.magnet_hash)
            for film in films
        )
    with open(os.path.join(folder, "base", "records.dat"), "wb") as out:
        out.write(records)
    for film in films:
        path = os.path.join(posters, film.poster_name + ".jpg")
        if film.number in broken_posters:
            with open(path, "wb") as poster:
                poster.write(b"this is a text file, not a JPEG picture\n")
        else:
            solid_jpeg(path, film.colour)
