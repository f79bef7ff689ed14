"""The dump export's cleaning and writing done with Python's json module, for bench/dump_export.

usage: /usr/bin/python3 dump_export.py INPUT OUTPUT REPETITIONS

Reads INPUT (the ROM-D dump, UTF-8), then REPETITIONS times parses it, takes out the Wi-Fi network
names and keys and the login groups' passwords, and writes the saved form; prints the seconds of
each repetition, one a line, and writes the last saved form to OUTPUT. Decoding the file and
encoding the result are outside the timed part: they are not the json module's work.
"""

import json
import sys
import time

WIFI_SECRET_KEYS = ("PreSharedKey", "WEPKey", "KeyPassphrase")
LOGIN_SECRET_KEYS = ("Password", "DefaultPassword", "DefaultGuiPassword", "shadow", "smbpasswd")


def recursive_popkey(data, key_to_pop):
    if isinstance(data, dict):
        for key in list(data):
            if key == key_to_pop:
                del data[key]
            else:
                recursive_popkey(data[key], key_to_pop)
    elif isinstance(data, list):
        for element in data:
            recursive_popkey(element, key_to_pop)


def require(condition, where):
    if not condition:
        raise ValueError("the ROM-D dump's %s has another shape" % where)


def clean_wifi(dump):
    require(isinstance(dump, dict), "top")
    wifi = dump.get("WiFi")
    if wifi is None:
        return
    require(isinstance(wifi, dict), "WiFi")
    ssids = wifi.get("SSID")
    access_points = wifi.get("AccessPoint")
    if ssids is not None:
        require(isinstance(ssids, list) and all(isinstance(s, dict) for s in ssids), "SSID")
    if access_points is not None:
        require(isinstance(access_points, list), "AccessPoint")
        for access_point in access_points:
            require(isinstance(access_point, dict), "AccessPoint entry")
            security = access_point.get("Security")
            require(security is None or isinstance(security, dict), "Security")
    for ssid in ssids or ():
        ssid["SSID"] = ""
    for access_point in access_points or ():
        security = access_point.get("Security")
        if security is None:
            continue
        for key in WIFI_SECRET_KEYS:
            security.pop(key, None)


def clean_login_groups(dump):
    require(isinstance(dump, dict), "top")
    login_cfg = dump.get("X_ZYXEL_LoginCfg")
    if login_cfg is None:
        return
    require(isinstance(login_cfg, dict), "X_ZYXEL_LoginCfg")
    if "LogGp" not in login_cfg:
        return
    for key in LOGIN_SECRET_KEYS:
        recursive_popkey(login_cfg["LogGp"], key)


def export(text):
    dump = json.loads(text)
    clean_wifi(dump)
    clean_login_groups(dump)
    return json.dumps(dump, indent=2, separators=(",", ":"), ensure_ascii=False)


def main():
    input_path, output_path, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(input_path, encoding="utf-8") as f:
        text = f.read()
    saved = ""
    for _ in range(repetitions):
        start = time.perf_counter()
        saved = export(text)
        print(time.perf_counter() - start, flush=True)
    with open(output_path, "wb") as f:
        f.write(saved.encode("utf-8"))


if __name__ == "__main__":
    main()
