// The page around the program: its canvas, the events it queues for the program, its sound
// (an AudioWorklet), the browser's storage of the teacher's files, the buttons beside the
// canvas, and the class server's assignments with the passes sent to it. The program (korvex.js) reads the queued events and shows its page through Module.
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const stage = document.getElementById("stage");
  const statusLine = document.getElementById("status");
  const ended = document.getElementById("ended");
  const W = 640, H = 350;

  // The numbers of the page's events as the program reads them (src/web/page_events.h, to
  // which a test holds this block).
  const EVENT = { pointerMove: 1, buttonDown: 2, buttonUp: 3, keyDown: 4, text: 5, focusLost: 6, shiftKeys: 7, voicePressed: 8 };
  const MODIFIER = { shift: 1, ctrl: 2, alt: 4, numLock: 8 };
  const BUTTON = { left: 1, right: 2, middle: 4 };
  const SHIFT_KEY = { right: 1, left: 2 };
  const AUDIO = { none: 0, waking: 1, running: 2 };

  // The page speaks the program's language, which the module answers once it is instantiated
  // (korvex_page_language: ?lang=, else the browser's); until then the page's own text stands.
  let pageLang = document.documentElement.lang;
  function speak() {
    const browserLang = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    pageLang = asked("korvex_page_language", [params.get("lang") || "", browserLang]) || pageLang;
    document.documentElement.lang = pageLang;
    for (const e of document.querySelectorAll("[data-fr]")) e.textContent = e.dataset[pageLang];
  }
  const words = (fr, en, de, es, it, nl) => ({ fr, en, de, es, it, nl })[pageLang] ?? en;
  const FILES = "/korvex", PICTURES = "/pictures";

  // --- Questions to the program ---------------------------------------------------------------
  // The page's rules are the program's: it asks its module (page_exports.cpp), passing texts as
  // UTF-8 and bytes as they are (each with its length). The answer is a text, "" for none, null
  // when it is too long to be a file's name. The module answers from its instantiation on.
  let instantiated = false;
  function asked(exported, args) {
    const m = Module;
    if (!instantiated) return "";
    const held = [];
    const put = (arg) => {
      if (typeof arg === "number") return [arg];
      if (typeof arg !== "string") {
        const at = m._malloc(arg.length + 1);
        m.HEAPU8.set(arg, at);
        held.push(at);
        return [at, arg.length];
      }
      const n = m.lengthBytesUTF8(arg) + 1, at = m._malloc(n);
      m.stringToUTF8(arg, at, n);
      held.push(at);
      return [at];
    };
    const passed = args.flatMap(put);
    const size = args.reduce((n, arg) => n + (typeof arg === "string" ? m.lengthBytesUTF8(arg) : arg.length || 0), 16);
    const out = m._malloc(size);
    held.push(out);
    const length = m["_" + exported](...passed, out, size);
    const answer = length > 0 ? m.UTF8ToString(out, length) : length === 0 ? "" : null;
    for (const at of held) m._free(at);
    return answer;
  }
  // Where the picture and the arrow stand on a canvas of cw x ch, the page enlarged by fx x fy
  // (0 0: drawn as it is) before it is smoothed to its place.
  let frameOut = 0;
  function frameOn(cw, ch) {
    if (!frameOut) frameOut = Module._malloc(40);
    Module._korvex_frame(cw, ch, pointer.x, pointer.y, frameOut);
    const v = Module.HEAP32.subarray(frameOut >> 2, (frameOut >> 2) + 10);
    return { x: v[0], y: v[1], w: v[2], h: v[3], fx: v[4], fy: v[5], arrow: { x: v[6], y: v[7], w: v[8], h: v[9] } };
  }
  // The PcKey of a browser's key code; 0 when it types text or the program does not read it.
  function pcKeyOf(code, numLock) {
    if (!instantiated) return 0;
    const n = Module.lengthBytesUTF8(code) + 1, at = Module._malloc(n);
    Module.stringToUTF8(code, at, n);
    const key = Module._korvex_pc_key(at, numLock ? 1 : 0);
    Module._free(at);
    return key;
  }

  // --- The picture ------------------------------------------------------------------------
  const page = document.createElement("canvas");   // the page at its own size, no pointer
  page.width = W; page.height = H;
  page.id = "page";
  const pageContext = page.getContext("2d");
  const pageImage = pageContext.createImageData(W, H);
  const big = document.createElement("canvas");    // enlarged by whole factors, each pixel a block
  const bigContext = big.getContext("2d");
  const screenContext = canvas.getContext("2d");
  let arrow = null;
  let pointer = { x: W / 2, y: H / 2, visible: false };
  let framePending = false, bigStale = true, havePicture = false;

  function requestFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(drawFrame);
  }

  function drawFrame() {
    framePending = false;
    const ratio = window.devicePixelRatio || 1;
    const cw = Math.max(1, Math.round(canvas.clientWidth * ratio)), ch = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== cw || canvas.height !== ch) { canvas.width = cw; canvas.height = ch; }
    screenContext.fillStyle = "#000";
    screenContext.fillRect(0, 0, cw, ch);
    if (!havePicture) return;
    const r = frameOn(cw, ch);
    let source = page;
    if (r.fx > 0) {
      if (big.width !== W * r.fx || big.height !== H * r.fy) { big.width = W * r.fx; big.height = H * r.fy; bigStale = true; }
      if (bigStale) {
        bigContext.imageSmoothingEnabled = false;
        bigContext.drawImage(page, 0, 0, big.width, big.height);
        bigStale = false;
      }
      source = big;
    }
    screenContext.imageSmoothingEnabled = source === big;
    screenContext.imageSmoothingQuality = "low";  // bilinear, as the desktop smooths: "high" costs five times as much
    screenContext.drawImage(source, r.x, r.y, r.w, r.h);
    if (pointer.visible && arrow) {
      screenContext.save();
      screenContext.beginPath();
      screenContext.rect(r.x, r.y, r.w, r.h);
      screenContext.clip();
      screenContext.imageSmoothingEnabled = false;
      screenContext.drawImage(arrow, r.arrow.x, r.arrow.y, r.arrow.w, r.arrow.h);
      screenContext.restore();
    }
  }
  window.addEventListener("resize", requestFrame);
  document.addEventListener("fullscreenchange", requestFrame);

  // --- Events for the program -------------------------------------------------------------
  const events = [];
  function queue(e) {
    events.push(e);
    if (Module.korvexWake) Module.korvexWake();
  }
  function place(e) {
    return [Math.floor(e.offsetX), Math.floor(e.offsetY), canvas.clientWidth, canvas.clientHeight];
  }
  function buttonBit(e) {
    if (e.pointerType === "touch" || e.pointerType === "pen") return BUTTON.left;  // a tap is a left click
    return e.button === 0 ? BUTTON.left : e.button === 2 ? BUTTON.right : e.button === 1 ? BUTTON.middle : 0;
  }
  canvas.addEventListener("pointermove", (e) => queue([EVENT.pointerMove, ...place(e), 0]));
  canvas.addEventListener("pointerdown", (e) => {
    startAudio();
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    const bit = buttonBit(e);
    if (bit) queue([EVENT.buttonDown, ...place(e), bit]);
    e.preventDefault();
  });
  canvas.addEventListener("pointerup", (e) => {
    const bit = buttonBit(e);
    if (bit) queue([EVENT.buttonUp, ...place(e), bit]);
    e.preventDefault();
  });
  canvas.addEventListener("pointercancel", () => queue([EVENT.focusLost, 0, 0, 0, 0, 0]));
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("blur", () => queue([EVENT.focusLost, 0, 0, 0, 0, 0]));

  let shiftKeys = 0;
  function shiftChange(e, down) {
    const bit = e.code === "ShiftRight" ? SHIFT_KEY.right : e.code === "ShiftLeft" ? SHIFT_KEY.left : 0;
    if (!bit) return;
    shiftKeys = down ? shiftKeys | bit : shiftKeys & ~bit;
    queue([EVENT.shiftKeys, shiftKeys, 0, 0, 0, 0]);
  }
  document.addEventListener("keydown", (e) => {
    if ((e.target && e.target.tagName === "INPUT") || !ended.hidden || !joinForm.hidden) return;
    startAudio();
    shiftChange(e, true);
    if (e.code === "F11") { e.preventDefault(); if (!e.repeat) toggleFullscreen(); return; }
    const numLock = e.getModifierState && e.getModifierState("NumLock");
    const modifiers = (e.shiftKey ? MODIFIER.shift : 0) | (e.ctrlKey ? MODIFIER.ctrl : 0) | (e.altKey ? MODIFIER.alt : 0) |
                      (numLock ? MODIFIER.numLock : 0);
    const key = pcKeyOf(e.code, numLock);
    const altGraph = e.getModifierState && e.getModifierState("AltGraph");
    const chars = Array.from(e.key || "");
    const text = chars.length === 1 && (!(e.ctrlKey || e.altKey) || altGraph) && !e.metaKey;
    if (key) {
      queue([EVENT.keyDown, key, modifiers, e.repeat ? 1 : 0, 0, 0]);
      e.preventDefault();
    } else if (text) {
      queue([EVENT.text, chars[0].codePointAt(0), 0, 0, 0, 0]);
      e.preventDefault();
    }
  });
  document.addEventListener("keyup", (e) => shiftChange(e, false));

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    canvas.focus();
  }
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);

  // --- Sound ------------------------------------------------------------------------------
  // The audio context rests (is suspended) after 2 s in which nothing was to sound, as a
  // running one renders its silence without end; a click, a key or a tone wakes it. It runs
  // again only once its worklet renders a frame after the wake (a resumed context can say it
  // runs a while before it does): the worklet answers the page's question from its next
  // rendering, and the page then wakes the program.
  const kAudioRest_ms = 2000;
  const audio = { context: null, node: null, restTimer: 0, resting: false, streaming: false, failed: false,
                  rendering: false, question: 0,
                  running: () => !!(audio.node && audio.rendering && audio.context.state === "running"),
                  // None: no sound (none in this browser, it failed, or no click or key yet).
                  state: () => (audio.failed || !audio.context ? AUDIO.none : audio.running() ? AUDIO.running : AUDIO.waking),
                  post: (start, samples) => audio.node.port.postMessage({ start: start, samples: samples }, [samples.buffer]),
                  ask: () => { if (audio.node) audio.node.port.postMessage({ question: ++audio.question }); },
                  rest: () => {
                    clearTimeout(audio.restTimer);
                    audio.restTimer = setTimeout(() => {
                      if (!audio.rendering) { audio.rest(); return; }  // still waking: the rest counts from its start
                      audio.resting = true;
                      audio.rendering = false;
                      audio.context.suspend();
                    }, kAudioRest_ms);
                  },
                  // (Also while a suspension is under way, when the context still says it runs.)
                  wake: () => {
                    clearTimeout(audio.restTimer);
                    if (audio.context && (audio.resting || audio.context.state !== "running")) {
                      audio.resting = false;
                      audio.rendering = false;
                      audio.context.resume().then(audio.ask).catch(() => {});
                    }
                  },
                  // Wakes the context, which rests again unless samples stream meanwhile.
                  rouse: () => { audio.wake(); if (!audio.streaming) audio.rest(); },
                  // The program's stream of samples starts (a tone is to sound) or stops.
                  stream: (on) => { audio.streaming = on; if (on) audio.wake(); else audio.rest(); },
                  heard: (e) => {
                    if (e.data.answer === undefined) { window.korvexAudioStats = e.data; return; }
                    if (e.data.answer !== audio.question || audio.resting) return;  // an answer from before a rest
                    audio.rendering = true;
                    if (!audio.streaming) audio.rest();
                    if (Module.korvexWake) Module.korvexWake();
                  } };
  function startAudio() {
    if (audio.context) { audio.rouse(); return; }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) { audio.failed = true; return; }
    try {
      audio.context = new Context({ latencyHint: "interactive" });
    } catch (err) { audio.failed = true; return; }
    if (!audio.context.audioWorklet) { audio.failed = true; return; }
    audio.context.audioWorklet.addModule("audio-worklet.js").then(() => {
      audio.node = new AudioWorkletNode(audio.context, "korvex-speaker", { numberOfInputs: 0, outputChannelCount: [1] });
      audio.node.connect(audio.context.destination);
      audio.node.port.onmessage = audio.heard;
      if (trace) audio.node.port.postMessage({ record: true });
      audio.rest();
      audio.ask();
    }).catch(() => { audio.failed = true; if (Module.korvexWake) Module.korvexWake(); });
  }

  // --- The teacher's files ----------------------------------------------------------------
  // The names of the plan's file and of the files offered to download are the program's: ""
  // before the program runs.
  const askName = (exported, args) => (Module.calledRun ? asked(exported, args) : "");
  // The plan's file: the one the address (or the class's assignment) opens until the program
  // saves one.
  let savedPlan = null;
  const opening = (name) => (Module.korvexParameters || params).get(name);
  function currentPlan() {
    if (savedPlan !== null) return savedPlan;
    return askName("korvex_plan_file_name", [opening("test") || "", opening("plan") || ""]);
  }
  const tooLong = () => words("Nom du test trop long pour un fichier", "The plan's name is too long for a file",
                              "Der Name des Tests ist zu lang für eine Datei",
                              "El nombre de la prueba es demasiado largo para un archivo",
                              "Il nome della prova è troppo lungo per un file", "De naam van de toets is te lang voor een bestand");
  let syncing = false, syncAgain = false;
  window.korvexSyncs = 0;
  function syncStorage() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, () => {
      syncing = false;
      window.korvexSyncs++;
      if (syncAgain) { syncAgain = false; syncStorage(); }
    });
  }
  function fileWritten(path) {
    const name = path.split("/").pop();
    if (askName("korvex_download_name", [name, 0]) !== "") savedPlan = name;  // a plan's file
    syncStorage();
  }
  function readFile(name) {
    try { return FS.readFile(FILES + "/" + name); } catch (err) { return null; }
  }
  function download(name, bytes, type) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  function say(text) { statusLine.textContent = text; }
  document.getElementById("download-plan").addEventListener("click", () => {
    const plan = currentPlan();
    const name = plan && askName("korvex_download_name", [plan, 0]);
    const bytes = name && readFile(plan);
    if (name === null) say(tooLong());
    else if (bytes) download(name, bytes, "application/octet-stream");
    else say(words("Aucun test sauvegardé", "No saved plan", "Kein gespeicherter Test", "Ninguna prueba guardada",
                   "Nessuna prova salvata", "Geen opgeslagen toets"));
    canvas.focus();
  });
  document.getElementById("download-results").addEventListener("click", () => {
    const plan = currentPlan();
    const name = plan && askName("korvex_download_name", [plan, 1]);
    const bytes = name && readFile(name);
    if (name === null) say(tooLong());
    else if (bytes) download(name, bytes, "text/csv");
    else say(words("Aucun résultat", "No results yet", "Noch keine Ergebnisse", "Todavía no hay resultados",
                   "Ancora nessun risultato", "Nog geen resultaten"));
    canvas.focus();
  });
  function linkOfPlan(bytes) {
    const url = new URL(location.href);
    url.search = "";
    url.searchParams.set("plan", askName("korvex_plan_link", [bytes]));
    url.searchParams.set("test", askName("korvex_test_name", [currentPlan()]));
    if (params.get("lang")) url.searchParams.set("lang", params.get("lang"));
    return url.toString();
  }
  document.getElementById("copy-link").addEventListener("click", () => {
    const plan = currentPlan();
    const bytes = plan && readFile(plan);
    if (!bytes) { say(words("Aucun test sauvegardé", "No saved plan", "Kein gespeicherter Test", "Ninguna prueba guardada",
                   "Nessuna prova salvata", "Geen opgeslagen toets")); return; }
    const link = linkOfPlan(bytes);
    say(link);
    if (navigator.clipboard) navigator.clipboard.writeText(link).catch(() => {});
  });
  document.getElementById("import").addEventListener("change", (e) => {
    const file = e.target.files[0];
    if (!file) return;
    const name = askName("korvex_plan_file_name", [file.name, ""]);
    if (!name || file.size > 65536) { say(words("Fichier refusé", "File refused", "Datei abgelehnt", "Archivo rechazado", "File rifiutato",
                                                            "Bestand geweigerd")); return; }
    file.arrayBuffer().then((data) => {
      FS.writeFile(FILES + "/" + name, new Uint8Array(data));
      FS.syncfs(false, () => {
        const url = new URL(location.href);
        url.searchParams.delete("plan");
        url.searchParams.set("test", askName("korvex_test_name", [name]));
        location.href = url.toString();
      });
    });
  });

  // --- The voice ----------------------------------------------------------------------------
  // The button asks the program for the other voice; the program answers with the voice it
  // chose (at its start too), which the button shows and the page remembers for its next load.
  const voiceButton = document.getElementById("voice");
  let rememberedVoice = "";
  try { rememberedVoice = localStorage.getItem("korvex-voice") || ""; } catch (err) { /* none remembered */ }
  voiceButton.addEventListener("click", () => { queue([EVENT.voicePressed, 0, 0, 0, 0, 0]); canvas.focus(); });
  function showVoice(name, soft) {
    voiceButton.setAttribute("aria-pressed", soft ? "true" : "false");
    try { localStorage.setItem("korvex-voice", name); } catch (err) { /* kept for this load alone */ }
  }

  // --- The class server ----------------------------------------------------------------------
  // Served by a korvex-server, the page opens a class's assignment: its link /a/<id> (or
  // ?assignment=<id>) asks the pupil's name, joins the class and hands the assignment's plan to
  // the program as a link's ?test= and ?plan= would; at / a class code joins the class and lists
  // its assignments. Each pass that the program finishes is kept in the browser (IndexedDB)
  // until the server has acknowledged it, and sent again at the next load, when the network
  // returns and on a timer that backs off; its pass_id, made here, lets the server record a
  // pass sent twice once. Without a server the page is the program alone.
  const joinForm = document.getElementById("join");
  const pupilField = document.getElementById("pupil-name");
  const joinSaid = document.getElementById("join-said");
  const assignmentList = document.getElementById("assignments");
  const codeForm = document.getElementById("class-code-form");
  const codeField = document.getElementById("class-code");
  const waitingLine = document.getElementById("waiting");
  const linked = location.pathname.match(/^\/a\/([A-Za-z0-9_-]{1,64})\/?$/);
  const classServer = { assignment: linked ? linked[1] : params.get("assignment"), opened: null, code: null,
                        joining: false, db: null, flushing: false, again: false, failures: 0, retryTimer: 0 };
  // For tests: the passes kept (null until counted) and the tries to send one.
  window.korvexWaitingPasses = null;
  window.korvexPassSends = 0;

  const serverSays = {
    noClass: () => words("Aucune classe n'a ce code", "No class has this code", "Keine Klasse hat diesen Code",
                         "Ninguna clase tiene este código", "Nessuna classe ha questo codice", "Geen klas heeft deze code"),
    noTest: () => words("Ce test n'existe pas", "There is no such test", "Diesen Test gibt es nicht", "Esta prueba no existe",
                        "Questa prova non esiste", "Deze toets bestaat niet"),
    name: () => words("Écris ton nom (1 à 40 caractères)", "Write your name (1 to 40 characters)",
                      "Schreib deinen Namen (1 bis 40 Zeichen)", "Escribe tu nombre (de 1 a 40 caracteres)",
                      "Scrivi il tuo nome (da 1 a 40 caratteri)", "Schrijf je naam (1 tot 40 tekens)"),
    tooMany: () => words("Trop d'essais : attends un peu", "Too many tries: wait a while", "Zu viele Versuche: warte ein wenig",
                         "Demasiados intentos: espera un poco", "Troppi tentativi: aspetta un po'", "Te veel pogingen: wacht even"),
    silent: () => words("Le serveur de la classe ne répond pas", "The class server does not answer",
                        "Der Klassenserver antwortet nicht", "El servidor de la clase no responde",
                        "Il server della classe non risponde", "De server van de klas antwoordt niet"),
    choose: () => words("Choisis ton test :", "Choose your test:", "Wähle deinen Test:", "Elige tu prueba:", "Scegli la tua prova:",
                        "Kies je toets:"),
    none: () => words("Cette classe n'a pas encore de test", "This class has no test yet", "Diese Klasse hat noch keinen Test",
                      "Esta clase todavía no tiene ninguna prueba", "Questa classe non ha ancora nessuna prova",
                      "Deze klas heeft nog geen toets"),
  };
  function waitingText(n) {
    if (n === 1) return words("1 résultat en attente d'envoi", "1 result waiting to be sent", "1 Ergebnis wartet auf das Senden",
                               "1 resultado pendiente de envío", "1 risultato in attesa di invio", "1 resultaat wacht op verzending");
    return words(`${n} résultats en attente d'envoi`, `${n} results waiting to be sent`, `${n} Ergebnisse warten auf das Senden`,
                 `${n} resultados pendientes de envío`, `${n} risultati in attesa di invio`, `${n} resultaten wachten op verzending`);
  }
  function showWaiting(n) {
    window.korvexWaitingPasses = n;
    waitingLine.hidden = n === 0;
    waitingLine.textContent = n ? waitingText(n) : "";
  }

  // A request to the server: its status and JSON answer; status 0 when no answer came.
  function ask(method, path, body, timeout_ms) {
    const stop = new AbortController();
    const timer = setTimeout(() => stop.abort(), timeout_ms || 15000);
    const init = { method: method, credentials: "same-origin", signal: stop.signal, headers: { Accept: "application/json" } };
    if (body !== undefined) { init.headers["Content-Type"] = "application/json"; init.body = JSON.stringify(body); }
    return fetch(path, init).then((r) => {
      const json = (r.headers.get("Content-Type") || "").startsWith("application/json");
      return (json ? r.json().catch(() => null) : Promise.resolve(null)).then((answer) => ({ status: r.status, json: json, answer: answer }));
    }).catch(() => ({ status: 0, json: false, answer: null })).finally(() => clearTimeout(timer));
  }

  // The passes kept until the server has them: IndexedDB "korvex-class", store "passes".
  function openOutbox() {
    return new Promise((resolve) => {
      let request;
      try { request = indexedDB.open("korvex-class", 1); } catch (err) { resolve(null); return; }
      request.onupgradeneeded = () => request.result.createObjectStore("passes", { keyPath: "pass_id" });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
  }
  function outbox(mode, work) {
    return new Promise((resolve) => {
      if (!classServer.db) { resolve(null); return; }
      let result = null;
      try {
        const t = classServer.db.transaction("passes", mode);
        const request = work(t.objectStore("passes"));
        if (request) request.onsuccess = () => { result = request.result; };
        t.oncomplete = () => resolve(mode === "readonly" ? result : true);
        t.onerror = t.onabort = () => resolve(null);
      } catch (err) { resolve(null); }
    });
  }
  const keptPasses = () => outbox("readonly", (store) => store.getAll()).then((all) => all || []);
  const keepPass = (pass) => outbox("readwrite", (store) => { store.put(pass); }).then((done) => done === true);
  const dropPass = (id) => outbox("readwrite", (store) => { store.delete(id); });
  function countWaiting() { return keptPasses().then((all) => showWaiting(all.length)); }

  // The pupil whose cookie the browser holds (the last one to join here), known from the join's
  // answer: a kept pass goes only with its own pupil's cookie, never as another's.
  const cookiePupil = () => { try { return localStorage.getItem("korvex-class-pupil"); } catch (err) { return null; } };
  function joinedAs(answer) {
    const id = answer && answer.pupil ? String(answer.pupil.id) : null;
    try { if (id) localStorage.setItem("korvex-class-pupil", id); } catch (err) { /* the passes go with any cookie */ }
  }

  // A random pass id (a UUID): crypto.randomUUID where the page is a secure context, else one
  // made the same way from crypto.getRandomValues.
  function newPassId() {
    if (crypto.randomUUID) return crypto.randomUUID();
    const b = crypto.getRandomValues(new Uint8Array(16));
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    const h = Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
    return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
  }

  // Sends one pass: "sent" (recorded now or before), "refused" (the server will never take it:
  // malformed, not this pupil's assignment, not agreeing with the plan) or "later".
  function sendPass(pass, timeout_ms) {
    window.korvexPassSends++;
    return ask("POST", `/api/v1/assignments/${encodeURIComponent(pass.assignment)}/passes`, pass.body, timeout_ms).then((r) => {
      if (r.status === 200 || r.status === 201) return "sent";
      if (r.json && [400, 404, 409, 413, 422].includes(r.status)) {
        console.warn(`korvex: the class server refused a pass (${r.status}): ${r.answer && r.answer.error}`);
        return "refused";
      }
      return "later";
    });
  }

  // Sends every kept pass of the cookie's pupil, oldest first; what could not go now waits for
  // the next try, another pupil's passes until that pupil joins here again.
  async function sendKept() {
    if (classServer.flushing) { classServer.again = true; return; }
    classServer.flushing = true;
    clearTimeout(classServer.retryTimer);
    let later = false;
    do {
      classServer.again = false;
      const pupil = cookiePupil();
      const kept = (await keptPasses()).filter((p) => p.pupil === pupil).sort((a, b) => a.kept - b.kept);
      for (const pass of kept) {
        const outcome = await sendPass(pass);
        if (outcome === "later") { later = true; break; }
        await dropPass(pass.pass_id);
      }
    } while (classServer.again && !later);
    classServer.flushing = false;
    await countWaiting();
    if (later) {
      // 2 s, 4 s, 8 s ... up to 5 minutes between tries.
      const delay = Math.min(300000, 2000 * 2 ** Math.min(classServer.failures, 8));
      classServer.failures++;
      classServer.retryTimer = setTimeout(sendKept, delay);
    } else {
      classServer.failures = 0;
    }
  }
  window.addEventListener("online", () => { classServer.failures = 0; sendKept(); });

  // The program's finished pass (browser.cpp): 1 when sent or kept, 2 when neither, 0 when the
  // page opened no assignment.
  async function passFinished(finishedAt, rows) {
    if (!classServer.opened) return 0;
    const id = newPassId();
    const pass = { pass_id: id, assignment: classServer.opened, pupil: cookiePupil(), kept: Date.now(),
                   body: { pass_id: id, finished_at: finishedAt, rows: rows } };
    if (await keepPass(pass)) {
      await countWaiting();
      sendKept();
      return 1;
    }
    return (await sendPass(pass, 8000)) === "sent" ? 1 : 2;
  }

  function said(text) { joinSaid.textContent = text; }
  function joinRefused(r, what) {
    joinForm.hidden = false;
    if (r.status === 404) said(what === "code" ? serverSays.noClass() : serverSays.noTest());
    else if (r.status === 400 || r.status === 422) said(serverSays.name());
    else if (r.status === 429) said(serverSays.tooMany());
    else said(serverSays.silent());
  }
  function pupilName() {
    const name = pupilField.value.trim();
    try { sessionStorage.setItem("korvex-pupil", name); } catch (err) { /* kept for this load alone */ }
    return name;
  }
  function askPupilName() {
    // The name written in this tab before (a reload), never another tab's: the next pupil at a
    // shared computer starts with an empty field.
    try { pupilField.value = sessionStorage.getItem("korvex-pupil") || ""; } catch (err) { /* none kept */ }
    joinForm.hidden = false;
    pupilField.focus();
  }

  // The assignment's link: the pupil's name joins the class, and the plan opens in the program.
  async function openAssignment(pupil) {
    const joined = await ask("POST", "/api/v1/join", { assignment: classServer.assignment, pupil: pupil });
    if (joined.status !== 200) return joinRefused(joined, "assignment");
    joinedAs(joined.answer);
    sendKept();  // passes kept from before can go now that the pupil is known again
    await openPlan(joined.answer && joined.answer.pupil ? joined.answer.pupil.name : pupil);
  }
  async function openPlan(pupil) {
    const id = classServer.assignment;
    if (classServer.opened) return;
    const plan = await ask("GET", `/api/v1/assignments/${encodeURIComponent(id)}/plan`);
    if (plan.status === 401) { askPupilName(); return; }
    if (plan.status !== 200 || !plan.answer || !Array.isArray(plan.answer.plan)) return joinRefused(plan, "assignment");
    const given = new URLSearchParams();
    for (const name of ["lang", "seed"]) if (params.get(name) !== null) given.set(name, params.get(name));
    given.set("test", plan.answer.name);
    given.set("plan", plan.answer.plan.join("."));
    given.set("pupil", pupil);
    Module.korvexParameters = given;
    classServer.opened = id;
    joinForm.hidden = true;
    canvas.focus();
    removeRunDependency("assignment");
  }
  // The pupil who just joined at / and chose this assignment there (this tab's sessionStorage).
  function justJoined() {
    try {
      const joined = JSON.parse(sessionStorage.getItem("korvex-joined") || "null");
      sessionStorage.removeItem("korvex-joined");
      return joined && joined.assignment === classServer.assignment ? joined.pupil : null;
    } catch (err) { return null; }
  }

  // At /: the class code and the pupil's name join the class, which lists its assignments.
  async function joinByCode(pupil) {
    const joined = await ask("POST", "/api/v1/join", { code: classServer.code, pupil: pupil });
    if (joined.status !== 200) return joinRefused(joined, "code");
    joinedAs(joined.answer);
    sendKept();
    const assignments = (joined.answer && joined.answer.assignments) || [];
    said(assignments.length ? serverSays.choose() : serverSays.none());
    assignmentList.textContent = "";
    const pupilJoined = joined.answer && joined.answer.pupil ? joined.answer.pupil.name : pupil;
    for (const a of assignments) {
      const item = document.createElement("li"), link = document.createElement("a");
      const to = new URLSearchParams();
      to.set("assignment", a.id);
      for (const name of ["lang", "seed"]) if (params.get(name) !== null) to.set(name, params.get(name));
      link.href = "/?" + to.toString();
      link.textContent = a.name;
      link.addEventListener("click", () => {
        try { sessionStorage.setItem("korvex-joined", JSON.stringify({ assignment: a.id, pupil: pupilJoined })); } catch (err) { /* asks again */ }
      });
      item.appendChild(link);
      assignmentList.appendChild(item);
    }
  }
  // One press, one join: the presses while one is under way (or once the plan opened) do nothing.
  joinForm.addEventListener("submit", (e) => {
    e.preventDefault();
    if (classServer.joining || classServer.opened) return;
    classServer.joining = true;
    said("");
    const pupil = pupilName();
    (classServer.assignment ? openAssignment(pupil) : joinByCode(pupil)).finally(() => { classServer.joining = false; });
  });
  codeForm.addEventListener("submit", (e) => {
    e.preventDefault();
    classServer.code = codeField.value.trim();
    assignmentList.textContent = "";
    said("");
    askPupilName();
  });

  // Whether a korvex-server serves the page: its API answers in JSON (a static server's does not).
  function startClassServer() {
    const opened = openOutbox().then((db) => { classServer.db = db; });
    if (classServer.assignment) {
      addRunDependency("assignment");
      const pupil = justJoined();
      if (pupil) openPlan(pupil);
      else askPupilName();
      opened.then(countWaiting).then(sendKept);
      return;
    }
    Promise.all([opened, ask("GET", "/api/v1/")]).then(([, r]) => {
      if (!r.json) return;
      codeForm.hidden = false;
      countWaiting().then(sendKept);
    });
  }

  // The program ended: its last picture gives way to a notice that offers to start it again.
  function programEnded(status) {
    window.korvexEnded = status;
    voiceButton.disabled = true;
    canvas.style.visibility = "hidden";
    ended.hidden = false;
    if (audio.context) audio.context.close().catch(() => {});
    document.getElementById("restart").focus();
  }
  document.getElementById("restart").addEventListener("click", () => location.reload());

  // --- The program's module -----------------------------------------------------------------
  const trace = params.get("trace") === "1" ? [] : null;
  if (trace) window.korvexTones = trace;
  window.korvexLoadStart = performance.now();
  window.Module = {
    korvexEvents: events,
    korvexWake: null,
    korvexAudio: audio,
    korvexTrace: trace,
    korvexFileWritten: fileWritten,
    korvexPassFinished: passFinished,
    korvexParameters: null,
    korvexRememberedVoice: rememberedVoice,
    korvexShowVoice: showVoice,
    korvexShowPicture: (rgba) => {
      pageImage.data.set(rgba);
      pageContext.putImageData(pageImage, 0, 0);
      bigStale = true;
      if (!havePicture) window.korvexFirstPicture = performance.now();
      havePicture = true;
      requestFrame();
    },
    korvexShowPointer: (x, y, visible) => { pointer = { x: x, y: y, visible: visible }; requestFrame(); },
    korvexSetArrow: (pixels, width, height) => {
      arrow = document.createElement("canvas");
      arrow.width = width; arrow.height = height;
      const c = arrow.getContext("2d"), image = c.createImageData(width, height);
      for (let i = 0; i < width * height; ++i) {
        const p = pixels[i];
        image.data.set([(p >>> 16) & 255, (p >>> 8) & 255, p & 255, p >>> 24], i * 4);
      }
      c.putImageData(image, 0, 0);
    },
    korvexEnded: programEnded,
    // The pixels of the page as shown (R G B A, 640x350), for tests.
    korvexPagePixels: () => pageContext.getImageData(0, 0, W, H).data,
    preRun: [() => {
      instantiated = true;
      speak();
      FS.mkdir(FILES);
      FS.mount(IDBFS, {}, FILES);
      FS.mkdir(PICTURES);
      addRunDependency("storage");
      FS.syncfs(true, () => removeRunDependency("storage"));
      addRunDependency("pictures");
      const loads = [];
      for (let n = 1; n <= Module._korvex_picture_files(); ++n) {
        const name = "KORVEX" + n + ".KVX";
        loads.push(fetch("pictures/" + name).then((r) => (r.ok ? r.arrayBuffer() : null)).then((data) => {
          if (data) FS.writeFile(PICTURES + "/" + name, new Uint8Array(data));
        }).catch(() => {}));
      }
      Promise.all(loads).then(() => removeRunDependency("pictures"));
      startClassServer();
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  window.korvexPagePixels = () => window.Module.korvexPagePixels();
  canvas.focus();
  requestFrame();
})();
