/* Changes that can cut this computer off from the router are sent with a way back: the
 * router applies them and undoes them by itself unless this page confirms them in time,
 * from wherever the router is by then (its new address after a LAN move). */
"use strict";

/* Seconds the router waits for the confirmation, by kind of change: a network or firewall
 * restart is quick, a radio or a whole new setup takes longer to come back. */
var ROLLBACK = { network: 90, radio: 180, setup: 180 };
/* The router restarts what changed only after it replied: the page confirms no sooner,
 * so that an answer proves the computer still reaches the router after the change. */
var APPLY_HOLDOFF = 3000;
var APPLY_RETRY = 2000;
/* The router's own words for a write refused while a change awaits confirmation. */
var PENDING_MESSAGE = "A change awaits confirmation";

/* A write with a way back: api(opt, "set", params) plus the time to confirm it. */
function setWithRollback(opt, params, seconds) {
	return api(opt, "set", Object.assign({}, params, { rollback: seconds }));
}

/* A text whose "%1" is a link to url. */
function withLink(key, url) {
	var parts = t(key).split("%1");
	return [parts[0], el("a", { href: url }, url), parts.slice(1).join("%1")];
}

/* After a write answered with a token (reply.apply): a countdown dialog while the change
 * is confirmed. move {from, to} names the router's old and new address when the page
 * must follow it; the browser then goes to http://NEW/#apply=TOKEN, whose page confirms.
 * Else the page confirms here once the router answers again; with restart the router
 * first reboots (the page waits until it has). Resolves true when kept, false when
 * undone; a page that goes to the new address never resolves. A reply without a token
 * (a router that keeps no way back) resolves true at once. */
function awaitApply(reply, move, restart) {
	if (!reply || !reply.apply) return Promise.resolve(true);
	return new Promise(function (resolve) {
		var token = reply.apply, seconds = Number(reply.rollback) || ROLLBACK.network;
		var start = Date.now(), deadline = start + seconds * 1000, over = false;
		/* A router that reboots starts its wait again once it is up: so does the page. */
		var booting = !!restart;
		var back = addressOf(move ? move.from : location.hostname);
		var there = move ? addressOf(move.to) : back;
		var left = el("p.count");
		var text = move ? withLink("apply_moving", there) : t(restart ? "apply_restart" : "apply_checking");
		var closeDialog = modal("apply", [el("p", text), left]);
		announce(move ? fmt("apply_moving", there) : t(restart ? "apply_restart" : "apply_checking"));
		expiredShown = true; /* a router that restarts forgets the login: no login page now */

		function finish(kept) {
			if (over) return;
			over = true;
			expiredShown = false;
			closeDialog();
			resolve(kept);
		}
		function undone() {
			if (over) return;
			over = true;
			expiredShown = false;
			closeDialog();
			var ok = button("ok", function () {
				closeUndone();
				resolve(false);
			}, "primary");
			var closeUndone = modal("apply", [el("p", withLink("apply_undone", back)), el("div.actions", ok)]);
			announce(fmt("apply_undone", back));
		}
		function count() {
			if (over) return;
			if (booting) {
				left.textContent = t("waiting", Math.round((Date.now() - start) / 1000));
				setTimeout(count, 1000);
				return;
			}
			var s = Math.max(0, Math.ceil((deadline - Date.now()) / 1000));
			left.textContent = fmt("apply_left", s);
			if (s === 0) undone();
			else setTimeout(count, 1000);
		}
		/* The new address answers: the page there confirms. */
		function follow() {
			if (over) return;
			var stop = new AbortController();
			var timer = setTimeout(function () { stop.abort(); }, API_TIME_LIMIT);
			fetch(there, { mode: "no-cors", credentials: "omit", cache: "no-store",
				signal: stop.signal }).then(function () {
				clearTimeout(timer);
				if (over) return;
				over = true;
				location.href = there + "#apply=" + token;
			}, function () {
				clearTimeout(timer);
				setTimeout(follow, APPLY_RETRY);
			});
		}
		/* The router reboots: it has once it no longer knows the login. */
		function restarted() {
			if (over) return;
			api("up_ready", "get").then(function () {
				setTimeout(restarted, APPLY_RETRY);
			}, function (err) {
				if (err.code !== ERR_LOGIN) {
					setTimeout(restarted, APPLY_RETRY);
					return;
				}
				booting = false;
				deadline = Date.now() + seconds * 1000;
				confirm();
			});
		}
		function confirm() {
			if (over) return;
			api("apply_confirm", "set", { apply: token }).then(function () {
				finish(true);
			}, function (err) {
				if (err.code === ERR_NETWORK) setTimeout(confirm, APPLY_RETRY);
				else undone(); /* the router no longer knows the token: it has undone the change */
			});
		}
		count();
		setTimeout(move ? follow : restart ? restarted : confirm, APPLY_HOLDOFF);
	});
}

/* What a write with a way back tells in its card once it is over. */
function applied(reply, box, move, restart) {
	return awaitApply(reply, move, restart).then(function (kept) {
		if (reply.apply) box.msg.say(t(kept ? "apply_kept" : "apply_undone_short"), kept ? "ok" : "error");
		if (!kept && box.reload) box.reload();
		return kept;
	});
}

/* A notice above the page that stays over the login page the router may ask for next. */
function notice(text, kind) {
	var line = document.getElementById("notice");
	line.textContent = text || "";
	line.className = "msg" + (text ? " " + (kind || "info") : "");
	show(line, !!text);
	line.renders = 0;
}

/* Called by every page switch: the notice goes once the owner has moved on. */
function noticeSeen(name) {
	var line = document.getElementById("notice");
	if (line.hidden || name === "login") return;
	if (line.renders++ > 0) notice("");
}

/* A page opened at http://NEW/#apply=TOKEN confirms the change that brought it here. */
function confirmFromHash() {
	var m = /^#apply=([0-9a-fA-F]+)$/.exec(location.hash);
	if (!m) return Promise.resolve();
	history.replaceState(null, "", location.pathname + location.search);
	var tries = 0;
	function attempt() {
		return api("apply_confirm", "set", { apply: m[1] }).then(function () {
			notice(fmt("apply_kept_at", addressOf(location.hostname)), "ok");
		}, function (err) {
			if (err.code === ERR_NETWORK && ++tries < 4) return attempt();
			notice(t(err.code === ERR_NETWORK ? "err_network" : "apply_late"), "error");
		});
	}
	return attempt().then(function () { announce(document.getElementById("notice").textContent); });
}
