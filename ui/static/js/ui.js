/* Management interface core: talking to the router, texts, forms and page switching.
 * The pages themselves are in pages.js; the texts in the active language file lang.js. */
"use strict";

/* ---- texts ------------------------------------------------------------------------ */

var texts = window.langText || {};

/* The text for key from the active language file; "%s" is replaced by arg. */
function t(key, arg) {
	var s = key;
	if (Object.prototype.hasOwnProperty.call(texts, key)) s = texts[key];
	else console.error("no text for \"" + key + "\" in the language file");
	return arg === undefined ? s : s.replace("%s", arg);
}

/* Language files by the number the router stores (`langType`), with their own names.
 * The login page knows 0-8, the language setting 0-7 and 9. */
var LANGUAGES = [
	[0, "en", "English"], [1, "sc", "简体中文"], [2, "tc", "繁體中文"], [3, "gr", "Deutsch"],
	[4, "fr", "Français"], [5, "ep", "Español"], [6, "el", "Ελληνικά"], [7, "ru", "Русский"],
	[8, "pu", "Português"], [9, "jp", "日本語"]
];

function currentLanguage() {
	var code = window.lang || "en";
	for (var i = 0; i < LANGUAGES.length; i++)
		if (LANGUAGES[i][1] === code) return LANGUAGES[i][0];
	return 0;
}

/* ---- the router's API ------------------------------------------------------------- */

var ERR_REFUSED = 10001, ERR_INVALID = 10002, ERR_LOGIN = 10007, ERR_FIRMWARE = 10011,
	ERR_UNAVAILABLE = 20100000, ERR_NETWORK = -1;

function ApiError(code, reply) {
	this.code = code;
	this.reply = reply || {};
}

/* The daemon decodes "%XX" but keeps "+" as it is, so every value is percent-encoded. */
function encodeParams(params) {
	return Object.keys(params).filter(function (k) {
		return params[k] !== undefined && params[k] !== null;
	}).map(function (k) {
		return k + "=" + encodeURIComponent(String(params[k]));
	}).join("&");
}

/* Calls handler opt with function "get" or "set"; resolves with the reply object when
 * its "error" is 0, else rejects with an ApiError. A missing login leads to the login page. */
function api(opt, fn, params) {
	var body = encodeParams(Object.assign({ opt: opt, fname: "ui", "function": fn }, params || {}));
	return fetch("/api?opt=" + encodeURIComponent(opt), {
		method: "POST",
		cache: "no-store",
		headers: { "Content-Type": "application/x-www-form-urlencoded" },
		body: body
	}).then(function (r) {
		if (!r.ok) throw new ApiError(ERR_NETWORK);
		return r.json();
	}, function () {
		throw new ApiError(ERR_NETWORK);
	}).then(function (reply) {
		var code = typeof reply.error === "number" ? reply.error : ERR_NETWORK;
		if (code === ERR_LOGIN && opt !== "login") sessionExpired();
		if (code !== 0) throw new ApiError(code, reply);
		return reply;
	});
}

/* A plain message for a result code; 10002 names the field when it is known. */
function errorText(err, field) {
	var code = err instanceof ApiError ? err.code : ERR_NETWORK;
	switch (code) {
	case ERR_REFUSED: return t("err_refused");
	case ERR_INVALID: return field ? t("err_field", field) : t("err_invalid");
	case ERR_LOGIN: return t("err_login");
	case ERR_FIRMWARE: return t("err_firmware", err.reply.errornum);
	case ERR_UNAVAILABLE: return t("err_unavailable");
	case ERR_NETWORK: return t("err_network");
	}
	if (!(err instanceof ApiError)) console.warn(err);
	return t("err_code", code);
}

var expiredShown = false;
function sessionExpired() {
	if (expiredShown) return;
	expiredShown = true;
	loginNotice = t("err_login");
	go("login");
}

/* ---- DOM helpers ------------------------------------------------------------------ */

/* el("tag.class#id", {attr: value, onclick: fn}, child, ...): children are nodes or text. */
function el(spec, attrs) {
	var m = /^([a-z0-9]+)((?:[.#][-\w]+)*)$/.exec(spec);
	var node = document.createElement(m[1]);
	(m[2].match(/[.#][-\w]+/g) || []).forEach(function (p) {
		if (p[0] === ".") node.classList.add(p.slice(1));
		else node.id = p.slice(1);
	});
	var first = 1;
	if (attrs && typeof attrs === "object" && !(attrs instanceof Node) && !Array.isArray(attrs)) {
		first = 2;
		Object.keys(attrs).forEach(function (k) {
			var v = attrs[k];
			if (v === undefined || v === null || v === false) return;
			if (k.slice(0, 2) === "on") node.addEventListener(k.slice(2), v);
			else if (k === "text") node.textContent = v;
			else if (k in node && k !== "list" && k !== "form") node[k] = v;
			else node.setAttribute(k, v === true ? "" : v);
		});
	}
	for (var i = first; i < arguments.length; i++) append(node, arguments[i]);
	return node;
}

function append(node, child) {
	if (child === undefined || child === null || child === false) return;
	if (Array.isArray(child)) child.forEach(function (c) { append(node, c); });
	else node.appendChild(child instanceof Node ? child : document.createTextNode(String(child)));
}

function clear(node) {
	while (node.firstChild) node.removeChild(node.firstChild);
	return node;
}

function show(node, visible) {
	node.hidden = !visible;
}

/* A message line: say(text, "ok"|"error"|"info"), or say("") to clear it. */
function messageLine() {
	var line = el("p.msg", { role: "status" });
	line.say = function (text, kind) {
		line.textContent = text || "";
		line.className = "msg" + (text ? " " + (kind || "info") : "");
	};
	return line;
}

/* ---- checks of values (the rules the router applies) ------------------------------ */

var check = {
	ipv4: function (v) {
		var p = v.split(".");
		return p.length === 4 && p.every(function (f) {
			return /^\d{1,3}$/.test(f) && Number(f) <= 255;
		});
	},
	/* An address a device may have: no network-wide, loopback or multicast one. */
	host: function (v) {
		if (!check.ipv4(v)) return false;
		var a = v.split(".").map(Number);
		return v !== "0.0.0.0" && v !== "255.255.255.255" && a[0] !== 127 && a[0] < 224;
	},
	/* A netmask: ones then zeros, not all zero. */
	mask: function (v) {
		if (!check.ipv4(v)) return false;
		var bits = v.split(".").map(function (f) {
			return ("0000000" + Number(f).toString(2)).slice(-8);
		}).join("");
		return /^1+0*$/.test(bits);
	},
	optionalIpv4: function (v) { return v === "" || check.ipv4(v); },
	mac: function (v) { return /^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$/.test(v); },
	port: function (v) { return /^\d{1,5}$/.test(v) && Number(v) >= 1 && Number(v) <= 65535; },
	ssid: function (v) { return v.length >= 1 && v.length <= 31; },
	wpaKey: function (v) { return v.length >= 8 && v.length <= 31; },
	mtu: function (v) { return /^\d{3,4}$/.test(v) && Number(v) >= 576 && Number(v) <= 1500; },
	required: function (v) { return v !== ""; },
	/* Firewall rule fields: the rule list separates fields by "," and rules by ";". */
	ruleText: function (v) { return v !== "" && !/[,;]/.test(v); },
	len: function (min, max) {
		return function (v) { return v.length >= min && v.length <= max; };
	}
};

/* ---- forms ------------------------------------------------------------------------ */

/* A form from field descriptions:
 *   {name, label, type: text|password|number|select|check|info, options: [[value, label]],
 *    check: fn(value, values) -> bool, when: fn(values) -> bool (shown only then), hint}
 * Values are strings ("1"/"0" for check boxes). */
function Form(id, fields) {
	var self = this;
	this.id = id;
	this.fields = fields;
	this.inputs = {};
	this.rows = {};
	this.node = el("div.form");
	fields.forEach(function (f) {
		var input, inputId = id + "-" + f.name;
		if (f.type === "select") {
			input = el("select#" + inputId, { name: f.name });
			self.setOptions(input, f.options || []);
		} else if (f.type === "check") {
			input = el("input#" + inputId, { type: "checkbox", name: f.name });
		} else if (f.type === "info") {
			input = el("output#" + inputId, { name: f.name });
		} else {
			input = el("input#" + inputId, {
				type: f.type || "text", name: f.name, autocomplete: "off",
				maxLength: f.max || undefined, placeholder: f.placeholder || undefined
			});
		}
		input.addEventListener("change", function () { self.update(); });
		var label = el("label", { htmlFor: inputId }, t(f.label));
		var row = el("div.row" + (f.type === "check" ? ".check" : ""), label, input,
			f.hint ? el("small", t(f.hint)) : null);
		self.inputs[f.name] = input;
		self.rows[f.name] = row;
		self.node.appendChild(row);
	});
}

Form.prototype.setOptions = function (select, options) {
	var keep = select.value;
	clear(select);
	options.forEach(function (o) {
		select.appendChild(el("option", { value: String(o[0]) }, o.length > 2 ? o[1] : t(o[1])));
	});
	if (keep) select.value = keep;
};

Form.prototype.field = function (name) {
	for (var i = 0; i < this.fields.length; i++)
		if (this.fields[i].name === name) return this.fields[i];
	return null;
};

Form.prototype.set = function (values) {
	var self = this;
	Object.keys(values).forEach(function (name) {
		var input = self.inputs[name], v = values[name];
		if (!input || v === undefined || v === null) return;
		if (input.type === "checkbox") input.checked = String(v) === "1";
		else if (input.tagName === "OUTPUT") input.textContent = String(v);
		else {
			if (input.tagName === "SELECT" && !Array.prototype.some.call(input.options,
				function (o) { return o.value === String(v); })) {
				input.appendChild(el("option", { value: String(v) }, String(v)));
			}
			input.value = String(v);
		}
	});
	this.update();
};

Form.prototype.values = function () {
	var out = {}, self = this;
	this.fields.forEach(function (f) {
		var input = self.inputs[f.name];
		if (f.type === "info") return;
		out[f.name] = input.type === "checkbox" ? (input.checked ? "1" : "0") : input.value;
	});
	return out;
};

Form.prototype.visible = function (name) {
	var f = this.field(name);
	return !f.when || f.when(this.values());
};

/* Shows the fields whose condition holds. */
Form.prototype.update = function () {
	var self = this, values = this.values();
	this.fields.forEach(function (f) {
		show(self.rows[f.name], !f.when || f.when(values));
	});
	if (this.onupdate) this.onupdate(values);
};

/* The label of the first shown field whose check fails (and marks it), or null. */
Form.prototype.invalid = function () {
	var values = this.values(), bad = null, self = this;
	this.fields.forEach(function (f) {
		var row = self.rows[f.name];
		row.classList.remove("bad");
		if (bad || !f.check || !self.visible(f.name)) return;
		if (!f.check(values[f.name], values)) {
			bad = t(f.label);
			row.classList.add("bad");
			self.inputs[f.name].focus();
		}
	});
	return bad;
};

Form.prototype.disable = function (off) {
	var self = this;
	Object.keys(this.inputs).forEach(function (n) { self.inputs[n].disabled = off; });
};

/* ---- page frame ------------------------------------------------------------------- */

/* Pages register here: PAGES.name = {title: key, render: fn(main)}. */
var PAGES = {};
var NAV = ["status", "wizard", "wan", "lan", "wifi", "wisp", "cellular", "vpn", "firewall",
	"ddns", "system"];
var device = { is5g: 0, workmode: 1 };
var loginNotice = "";
var pageToken = 0; /* changes with every page switch; timers of older pages stop */

function go(name) {
	if (location.hash !== "#" + name) location.hash = name;
	else render();
}

/* A card: a titled box with a message line. */
function card(id, title) {
	var msg = messageLine();
	var body = el("div.body");
	var box = el("section.card#" + id, el("h2", t(title)), body, msg);
	box.body = body;
	box.msg = msg;
	return box;
}

function button(label, onclick, cls) {
	return el("button" + (cls ? "." + cls : ""), { type: "button", onclick: onclick }, t(label));
}

/* Runs fn with the button disabled, so a click cannot send twice. */
function busy(btn, fn) {
	btn.disabled = true;
	return Promise.resolve().then(fn).then(function (v) {
		btn.disabled = false;
		return v;
	}, function (e) {
		btn.disabled = false;
		throw e;
	});
}

/* In-page question with OK and Cancel; resolves true or false. */
function ask(text) {
	return new Promise(function (resolve) {
		var dlg;
		function close(answer) {
			document.body.removeChild(dlg);
			resolve(answer);
		}
		dlg = el("div.overlay#ask", el("div.dialog", el("p", text),
			el("div.actions", button("ok", function () { close(true); }, "primary.yes"),
				button("cancel", function () { close(false); }, "no"))));
		document.body.appendChild(dlg);
	});
}

/* After a reboot, reset or upgrade: waits until the router answers again and has
 * forgotten the login (it restarted), then shows the login page. */
function waitForRestart(textKey) {
	var token = ++pageToken, start = Date.now();
	var info = el("p.count");
	var dlg = el("div.overlay#restart", el("div.dialog", el("p", t(textKey)), info));
	document.body.appendChild(dlg);
	function tick() {
		if (token !== pageToken) return;
		info.textContent = t("waiting", Math.round((Date.now() - start) / 1000));
		api("up_ready", "get").then(function () {
			setTimeout(tick, 2000); /* not restarted yet */
		}, function (err) {
			if (token !== pageToken) return;
			if (err.code === ERR_LOGIN) {
				loginNotice = t("restarted");
				go("login");
			} else {
				setTimeout(tick, 2000);
			}
		});
	}
	expiredShown = true; /* the login page comes from here, with its own notice */
	setTimeout(tick, 3000);
}

function render() {
	var name = location.hash.slice(1) || "status";
	if (!PAGES[name]) name = "status";
	var token = ++pageToken;
	var main = clear(document.getElementById("main"));
	Array.prototype.forEach.call(document.querySelectorAll(".overlay"), function (o) {
		o.parentNode.removeChild(o); /* a question or a wait of the page left behind */
	});
	var nav = document.getElementById("nav");
	document.body.classList.toggle("out", name === "login");
	document.body.setAttribute("data-page", name);
	Array.prototype.forEach.call(nav.querySelectorAll("a"), function (a) {
		a.classList.toggle("on", a.getAttribute("href") === "#" + name);
	});
	if (name !== "login") expiredShown = false;
	document.title = t("title") + " - " + t(PAGES[name].title);
	main.appendChild(el("h1", t(PAGES[name].title)));
	PAGES[name].render(main, function () { return token === pageToken; });
}

function start() {
	document.documentElement.lang = window.lang || "en";
	document.getElementById("brand").textContent = t("title");
	var nav = document.getElementById("nav");
	NAV.forEach(function (name) {
		nav.appendChild(el("a", { href: "#" + name }, t(PAGES[name].title)));
	});
	window.addEventListener("hashchange", render);
	api("mininfo", "get").then(function (r) {
		device = r;
	}, function () { /* the pages report an unreachable router themselves */ }).then(render);
}

document.addEventListener("DOMContentLoaded", start);
