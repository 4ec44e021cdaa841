/* The log page: the router's management log and its system log, newest first (the
 * router masks secrets as its log files do), each with a download of what it shows. */
"use strict";

/* Offers lines as a text file named name. */
function downloadText(name, lines) {
	var url = URL.createObjectURL(new Blob([lines.join("\n") + "\n"], { type: "text/plain" }));
	var a = el("a", { href: url, download: name, hidden: true });
	document.body.appendChild(a);
	a.click();
	document.body.removeChild(a);
	setTimeout(function () { URL.revokeObjectURL(url); }, 0);
}

PAGES.log = {
	title: "log",
	render: function (main, alive) {
		var logs = [["mgmtlog", "log_mgmt"], ["syslog", "log_system"]].map(function (l) {
			var box = card(l[0], l[1]);
			/* a scrolling region the keyboard can reach */
			var text = el("pre.log", { tabindex: "0", "aria-label": t(l[1]) });
			var lines = [];
			var save = button("log_download", function () {
				downloadText(l[0] + ".txt", lines);
			}, "download");
			save.disabled = true;
			append(box.body, [text, el("div.actions", save)]);
			main.appendChild(box);
			return { key: l[0], box: box, show: function (got) {
				lines = got || [];
				text.textContent = lines.length ? lines.join("\n") : t("log_empty");
				save.disabled = !lines.length;
			} };
		});
		pageLoads.push(api("syslog_list", "get").then(function (r) {
			if (!alive()) return;
			logs.forEach(function (log) { log.show(r[log.key]); });
		}, function (err) {
			logs.forEach(function (log) { log.box.msg.say(errorText(err), "error"); });
		}));
	}
};
NAV.push("log");
