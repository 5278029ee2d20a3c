// The page around the program: its canvas, the events it queues for the program, its sound
// (an AudioWorklet), the browser's storage of the teacher's files and the buttons beside the
// canvas. The program (korvex.js) reads the queued events and shows its page through Module.
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const stage = document.getElementById("stage");
  const statusLine = document.getElementById("status");
  const ended = document.getElementById("ended");
  const W = 640, H = 350;

  // The page speaks the program's language: ?lang= (fr, en or de), else the browser's (French
  // for fr-*, German for de-*, English otherwise).
  const languages = ["fr", "en", "de"];
  const lang = (params.get("lang") || "").toLowerCase();
  const browserLang = ((navigator.languages && navigator.languages[0]) || navigator.language || "").slice(0, 2).toLowerCase();
  const pageLang = languages.includes(lang) ? lang : languages.includes(browserLang) ? browserLang : "en";
  document.documentElement.lang = pageLang;
  for (const e of document.querySelectorAll("[data-fr]")) e.textContent = e.dataset[pageLang];
  const words = (fr, en, de) => ({ fr, en, de })[pageLang];
  const FILES = "/korvex", PICTURES = "/pictures";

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

  // The picture's place in an area: the 4:3 shape, as large as fits, centred.
  function fitPicture(width, height) {
    if (width <= 0 || height <= 0) return { x: 0, y: 0, w: 0, h: 0 };
    let w, h;
    if (width >= height * 4 / 3) { h = height; w = Math.max(1, Math.round(height * 4 / 3)); }
    else { w = width; h = Math.max(1, Math.round(width * 3 / 4)); }
    w = Math.min(w, width); h = Math.min(h, height);
    return { x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w: w, h: h };
  }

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
    const r = fitPicture(cw, ch);
    screenContext.fillStyle = "#000";
    screenContext.fillRect(0, 0, cw, ch);
    if (!havePicture) return;
    const fx = Math.min(8, Math.max(1, Math.ceil(r.w / W))), fy = Math.min(8, Math.max(1, Math.ceil(r.h / H)));
    let source = page;
    if (fx > 1 || fy > 1) {
      if (big.width !== W * fx || big.height !== H * fy) { big.width = W * fx; big.height = H * fy; bigStale = true; }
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
      const scale = Math.max(1, Math.round(r.w / W));
      screenContext.save();
      screenContext.beginPath();
      screenContext.rect(r.x, r.y, r.w, r.h);
      screenContext.clip();
      screenContext.imageSmoothingEnabled = false;
      screenContext.drawImage(arrow, r.x + Math.floor(pointer.x * r.w / W), r.y + Math.floor(pointer.y * r.h / H),
                              arrow.width * scale, arrow.height * scale);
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
    if (e.pointerType === "touch" || e.pointerType === "pen") return 1;  // a tap is a left click
    return e.button === 0 ? 1 : e.button === 2 ? 2 : e.button === 1 ? 4 : 0;
  }
  canvas.addEventListener("pointermove", (e) => queue([1, ...place(e), 0]));
  canvas.addEventListener("pointerdown", (e) => {
    startAudio();
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    const bit = buttonBit(e);
    if (bit) queue([2, ...place(e), bit]);
    e.preventDefault();
  });
  canvas.addEventListener("pointerup", (e) => {
    const bit = buttonBit(e);
    if (bit) queue([3, ...place(e), bit]);
    e.preventDefault();
  });
  canvas.addEventListener("pointercancel", () => queue([6, 0, 0, 0, 0, 0]));
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("blur", () => queue([6, 0, 0, 0, 0, 0]));

  // The PC keys by the browser's key codes (PcKey in src/frontend/pc_keyboard.h).
  const pcKeys = {
    Enter: 1, Backspace: 2, Tab: 3, Escape: 4, ArrowUp: 5, ArrowDown: 6, ArrowLeft: 7, ArrowRight: 8,
    Home: 9, End: 10, PageUp: 11, PageDown: 12, Insert: 13, Delete: 14, NumpadDecimal: 50, NumpadEnter: 51,
  };
  for (let i = 1; i <= 10; ++i) pcKeys["F" + i] = 19 + i;
  for (let i = 0; i <= 9; ++i) pcKeys["Numpad" + i] = 40 + i;
  let shiftKeys = 0;
  function shiftChange(e, down) {
    const bit = e.code === "ShiftRight" ? 1 : e.code === "ShiftLeft" ? 2 : 0;
    if (!bit) return;
    shiftKeys = down ? shiftKeys | bit : shiftKeys & ~bit;
    queue([7, shiftKeys, 0, 0, 0, 0]);
  }
  document.addEventListener("keydown", (e) => {
    if ((e.target && e.target.tagName === "INPUT") || !ended.hidden) return;
    startAudio();
    shiftChange(e, true);
    if (e.code === "F11") { e.preventDefault(); if (!e.repeat) toggleFullscreen(); return; }
    const numLock = e.getModifierState && e.getModifierState("NumLock");
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (numLock ? 8 : 0);
    const key = pcKeys[e.code];
    const altGraph = e.getModifierState && e.getModifierState("AltGraph");
    const chars = Array.from(e.key || "");
    const text = chars.length === 1 && (!(e.ctrlKey || e.altKey) || altGraph) && !e.metaKey;
    const keypadText = key >= 40 && key <= 50 && numLock;
    if (key && !keypadText) {
      queue([4, key, modifiers, e.repeat ? 1 : 0, 0, 0]);
      e.preventDefault();
    } else if (text) {
      queue([5, chars[0].codePointAt(0), 0, 0, 0, 0]);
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
                  // 0: no sound (none in this browser, it failed, or no click or key yet), 1: waking, 2: running.
                  state: () => (audio.failed || !audio.context ? 0 : audio.running() ? 2 : 1),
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
  // The names of the plan's file and of the files offered to download are the program's: the
  // page asks its module (page_exports.cpp), passing the texts as UTF-8. The answer is the name,
  // "" for none (or before the program runs), null when it is too long to be a file's name.
  function askName(exported, texts, flag) {
    const m = Module;
    if (!m.calledRun) return "";
    const held = [];
    const put = (text) => {
      const n = m.lengthBytesUTF8(text) + 1, at = m._malloc(n);
      m.stringToUTF8(text, at, n);
      held.push(at);
      return at;
    };
    const args = texts.map(put);
    if (flag !== undefined) args.push(flag);
    const size = texts.reduce((n, text) => n + m.lengthBytesUTF8(text), 16);
    const out = m._malloc(size);
    held.push(out);
    const length = m["_" + exported](...args, out, size);
    const name = length > 0 ? m.UTF8ToString(out, length) : length === 0 ? "" : null;
    for (const at of held) m._free(at);
    return name;
  }
  // The plan's file: the one the address opens until the program saves one.
  let savedPlan = null;
  function currentPlan() {
    if (savedPlan !== null) return savedPlan;
    return askName("korvex_plan_file_name", [params.get("test") || "", params.get("plan") || ""]);
  }
  const tooLong = () => words("Nom du test trop long pour un fichier", "The plan's name is too long for a file",
                              "Der Name des Tests ist zu lang für eine Datei");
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
    if (askName("korvex_download_name", [name], 0) !== "") savedPlan = name;  // a plan's file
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
    const name = plan && askName("korvex_download_name", [plan], 0);
    const bytes = name && readFile(plan);
    if (name === null) say(tooLong());
    else if (bytes) download(name, bytes, "application/octet-stream");
    else say(words("Aucun test sauvegardé", "No saved plan", "Kein gespeicherter Test"));
    canvas.focus();
  });
  document.getElementById("download-results").addEventListener("click", () => {
    const plan = currentPlan();
    const name = plan && askName("korvex_download_name", [plan], 1);
    const bytes = name && readFile(name);
    if (name === null) say(tooLong());
    else if (bytes) download(name, bytes, "text/csv");
    else say(words("Aucun résultat", "No results yet", "Noch keine Ergebnisse"));
    canvas.focus();
  });
  function linkOfPlan(bytes) {
    const text = new TextDecoder("latin1").decode(bytes);
    const numbers = text.replace(/^\s*KVX/, "").split(/[\s,]+/).filter((s) => /^-?\d+$/.test(s)).slice(0, 36);
    const url = new URL(location.href);
    url.search = "";
    url.searchParams.set("plan", numbers.join("."));
    url.searchParams.set("test", currentPlan().replace(/\.MAS$/, ""));
    if (params.get("lang")) url.searchParams.set("lang", params.get("lang"));
    return url.toString();
  }
  document.getElementById("copy-link").addEventListener("click", () => {
    const plan = currentPlan();
    const bytes = plan && readFile(plan);
    if (!bytes) { say(words("Aucun test sauvegardé", "No saved plan", "Kein gespeicherter Test")); return; }
    const link = linkOfPlan(bytes);
    say(link);
    if (navigator.clipboard) navigator.clipboard.writeText(link).catch(() => {});
  });
  document.getElementById("import").addEventListener("change", (e) => {
    const file = e.target.files[0];
    if (!file) return;
    const name = askName("korvex_plan_file_name", [file.name, ""]);
    if (!name || file.size > 65536) { say(words("Fichier refusé", "File refused", "Datei abgelehnt")); return; }
    file.arrayBuffer().then((data) => {
      FS.writeFile(FILES + "/" + name, new Uint8Array(data));
      FS.syncfs(false, () => {
        const url = new URL(location.href);
        url.searchParams.delete("plan");
        url.searchParams.set("test", name.replace(/\.MAS$/, ""));
        location.href = url.toString();
      });
    });
  });

  // The program ended: its last picture gives way to a notice that offers to start it again.
  function programEnded(status) {
    window.korvexEnded = status;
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
      FS.mkdir(FILES);
      FS.mount(IDBFS, {}, FILES);
      FS.mkdir(PICTURES);
      addRunDependency("storage");
      FS.syncfs(true, () => removeRunDependency("storage"));
      addRunDependency("pictures");
      const loads = [];
      for (let n = 1; n <= 29; ++n) {
        const name = "KORVEX" + n + ".KVX";
        loads.push(fetch("pictures/" + name).then((r) => (r.ok ? r.arrayBuffer() : null)).then((data) => {
          if (data) FS.writeFile(PICTURES + "/" + name, new Uint8Array(data));
        }).catch(() => {}));
      }
      Promise.all(loads).then(() => removeRunDependency("pictures"));
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  window.korvexPagePixels = () => window.Module.korvexPagePixels();
  canvas.focus();
  requestFrame();
})();
