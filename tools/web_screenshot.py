#!/usr/bin/python3
"""tools/web_screenshot.py SITE_DIR OUT.png [QUERY]: a screenshot of the browser version's page
in headless Chromium (1000x640), after a click that leaves the title for the menu."""
import http.server, os, socketserver, sys, tempfile, threading, time
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions.action_builder import ActionBuilder

site, out = sys.argv[1], sys.argv[2]
query = sys.argv[3] if len(sys.argv) > 3 else "lang=en&seed=1"
handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=site, **k)
http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(),
             "--window-size=1000,640", "--hide-scrollbars"] + (["--no-sandbox"] if os.geteuid() == 0 else []):
    options.add_argument(flag)
browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    browser.get("http://127.0.0.1:%d/index.html?%s" % (server.server_address[1], query))
    time.sleep(1)
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(500, 350)
    actions.pointer_action.click()
    actions.perform()
    time.sleep(0.8)
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(640, 250)
    actions.perform()
    time.sleep(0.5)
    browser.save_screenshot(out)
finally:
    browser.quit()
    server.shutdown()
