"""Reads and writes the processor state as the standalone keeps it in its settings file: JUCE's
MemoryBlock base-64 text (the byte count, a ".", then 6-bit groups in JUCE's own alphabet)."""

import struct
import sys
import xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size, _, digits = text.partition(".")
    size = int(size)
    data = bytearray(size)
    for i, ch in enumerate(digits):
        value = ALPHABET.index(ch)
        for bit in range(6):
            pos = i * 6 + bit
            if pos < size * 8 and value & (1 << bit):
                data[pos // 8] |= 1 << (pos % 8)
    return bytes(data)


def encode(data):
    groups = (len(data) * 8 + 5) // 6
    out = []
    for i in range(groups):
        value = 0
        for bit in range(6):
            pos = i * 6 + bit
            if pos < len(data) * 8 and data[pos // 8] & (1 << (pos % 8)):
                value |= 1 << bit
        out.append(ALPHABET[value])
    return "%d.%s" % (len(data), "".join(out))


def records(data):
    at = 0
    while at < len(data):
        end = data.index(b"\0", at)
        path = data[at:end].decode()
        (value,) = struct.unpack("<f", data[end + 1:end + 5])
        yield path, value
        at = end + 5


def state_of(settings):
    for value in ET.parse(settings).getroot().iter("VALUE"):
        if value.get("name") == "filterState":
            return decode(value.get("val"))
    return None


def set_value(settings, path, new_value):
    tree = ET.parse(settings)
    for value in tree.getroot().iter("VALUE"):
        if value.get("name") == "filterState":
            data = bytearray()
            for p, v in records(decode(value.get("val"))):
                data += p.encode() + b"\0" + struct.pack("<f", new_value if p == path else v)
            value.set("val", encode(bytes(data)))
    tree.write(settings)


def use_device(settings, device_setup_xml):
    """Selects an audio device set-up and unmutes the input, as the settings panel would."""
    tree = ET.parse(settings)
    root = tree.getroot()
    for value in list(root.iter("VALUE")):
        if value.get("name") in ("audioSetup", "shouldMuteInput"):
            root.remove(value)
    setup = ET.SubElement(root, "VALUE", name="audioSetup")
    setup.append(ET.fromstring(device_setup_xml))
    ET.SubElement(root, "VALUE", name="shouldMuteInput", val="0")
    tree.write(settings)


if __name__ == "__main__":
    command, settings = sys.argv[1], sys.argv[2]
    if command == "get":
        state = state_of(settings)
        if state is None:
            sys.exit("no filterState in " + settings)
        print("size", len(state))
        for path, value in records(state):
            print(path, repr(value))
    elif command == "set":
        set_value(settings, sys.argv[3], float(sys.argv[4]))
    elif command == "use-device":
        use_device(settings, sys.argv[3])
