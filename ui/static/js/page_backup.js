/* System page: firmware upgrade with its check before flashing, and the backup and
 * restore of the configuration. Uses the helpers of ui.js. */
"use strict";

var ERR_TOO_LARGE = -2; /* the front server's limit: 32 MiB an image, 1 MiB a backup */
var BACKUP_LIMIT = 1024 * 1024;

/* Sends file to the front server's upload script (url); onprogress(fraction). */
function uploadFile(url, file, onprogress) {
	return new Promise(function (resolve, reject) {
		var xhr = new XMLHttpRequest();
		xhr.open("POST", url);
		xhr.setRequestHeader("Content-Type", "application/octet-stream");
		xhr.upload.onprogress = function (e) {
			if (e.lengthComputable) onprogress(e.loaded / e.total);
		};
		xhr.onload = function () {
			var code = ERR_NETWORK;
			try { code = JSON.parse(xhr.responseText).error; } catch (e) { /* not the envelope */ }
			if (xhr.status === 200 && code === 0) resolve();
			else reject(new ApiError(xhr.status === 413 ? ERR_TOO_LARGE : code));
		};
		xhr.onerror = function () { reject(new ApiError(ERR_NETWORK)); };
		xhr.send(file);
	});
}

/* A question in the dialog "ask" with a list of details and a choice: resolves with
 * the value of the chosen option, or null when cancelled. */
function askWithChoice(text, details, name, options) {
	return new Promise(function (resolve) {
		var closeDialog, radios = options.map(function (o, i) {
			return el("input#" + name + "-" + o[0], { type: "radio", name: name, value: o[0],
				checked: i === 0 });
		});
		function close(yes) {
			var chosen = radios.filter(function (r) { return r.checked; })[0];
			closeDialog();
			resolve(yes ? chosen.value : null);
		}
		closeDialog = modal("ask", [el("p", text),
			el("dl.details", details.map(function (d) {
				return [el("dt", t(d[0])), el("dd", { "data-member": d[0] }, d[1])];
			})),
			el("fieldset", options.map(function (o, i) {
				return el("div.row.check", radios[i], el("label", { htmlFor: radios[i].id }, t(o[1])));
			})),
			el("div.actions", button("upgrade", function () { close(true); }, "primary.yes"),
				button("cancel", function () { close(false); }, "no"))],
			function () { close(false); });
	});
}

function firmwareCard(main) {
	var box = card("firmware", "firmware_upgrade");
	var file = el("input#firmware-file", { type: "file", accept: ".bin,.img,.trx" });
	var bar = el("progress#firmware-progress", { max: 100, value: 0, hidden: true });
	var go_ = button("upgrade", onUpgrade, "primary.upgrade");
	append(box.body, [el("div.row", el("label", { htmlFor: "firmware-file" }, t("firmware_file")), file),
		bar, el("div.actions", go_)]);
	main.appendChild(box);

	function onUpgrade() {
		if (!file.files.length) {
			box.msg.say(fmt("err_rule", t("firmware_file"), t("rule_file")), "error");
			return;
		}
		bar.value = 0;
		show(bar, true);
		box.msg.say(t("uploading"));
		busy(go_, function () {
			return api("up_ready", "get").then(function () {
				return uploadFile("/cgi-bin/upload", file.files[0], function (f) {
					bar.value = Math.round(f * 100);
				});
			}).then(function () {
				bar.value = 100;
				return api("upload_status", "get");
			}).then(function (r) {
				if (r.status !== 1) throw new ApiError(ERR_REFUSED);
				box.msg.say(t("checking"));
				return api("firmware_check", "get");
			});
		}).then(function (r) {
			box.msg.say("");
			return askWithChoice(t("fw_confirm"), [["fw_size", fmt("fw_bytes", r.size)],
				["fw_version", r.version || t("fw_no_version")], ["fw_checksum", r.sha256]],
				"keep", [["1", "fw_keep"], ["0", "fw_factory"]]).then(function (keep) {
				if (keep === null) return;
				return busy(go_, function () {
					return api("local_firmup", "set", { keep: keep });
				}).then(function () {
					waitForRestart("upgrading", keep === "0");
				});
			});
		}).catch(function (err) {
			box.msg.say(err.code === ERR_TOO_LARGE ? fmt("err_firmware_why", t("fw_large")) :
				errorText(err, t("firmware_file")), "error");
		});
	}
}

/* Why the router refused a backup, in words. */
function backupRefusal(err) {
	var reason = err instanceof ApiError && err.reply.reason;
	if (err.code === ERR_TOO_LARGE) reason = "too_large";
	if (!reason || !Object.prototype.hasOwnProperty.call(texts, "bk_" + reason)) return errorText(err);
	return fmt("err_backup_why", fmt("bk_" + reason, err.reply.package || ""));
}

/* The archive of a `backup` reply as a file the browser saves. */
function saveBackup(r) {
	var bytes = atob(r.archive), data = new Uint8Array(bytes.length);
	for (var i = 0; i < bytes.length; i++) data[i] = bytes.charCodeAt(i);
	var url = URL.createObjectURL(new Blob([data], { type: "application/x-tar" }));
	var a = el("a", { href: url, download: r.name, hidden: true });
	document.body.appendChild(a);
	a.click();
	document.body.removeChild(a);
	setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
}

function backupCard(main) {
	var box = card("backup", "backup_restore");
	var file = el("input#backup-file", { type: "file", accept: ".tar" });
	var save = button("backup_download", function () {
		busy(save, function () { return api("backup", "get"); }).then(function (r) {
			saveBackup(r);
			box.msg.say(fmt("backup_saved", r.name), "ok");
		}, function (err) {
			box.msg.say(errorText(err), "error");
		});
	}, "download");
	var restore = button("restore", onRestore, "danger.restore");
	append(box.body, [el("p", t("backup_note")), el("div.actions", save),
		el("div.row", el("label", { htmlFor: "backup-file" }, t("backup_file")), file),
		el("div.actions", restore)]);
	main.appendChild(box);

	function onRestore() {
		if (!file.files.length) {
			box.msg.say(fmt("err_rule", t("backup_file"), t("rule_backup_file")), "error");
			return;
		}
		if (file.files[0].size > BACKUP_LIMIT) {
			box.msg.say(backupRefusal(new ApiError(ERR_TOO_LARGE)), "error");
			return;
		}
		box.msg.say(t("uploading"));
		busy(restore, function () {
			return api("up_ready", "get").then(function () {
				return uploadFile("/cgi-bin/upload?backup", file.files[0], function () {});
			}).then(function () {
				box.msg.say(t("checking_backup"));
				return api("restore", "get");
			});
		}).then(function (r) {
			box.msg.say("");
			return ask(fmt("restore_ask", r.time, r.firmware)).then(function (yes) {
				if (!yes) return;
				return busy(restore, function () { return api("restore", "set"); }).then(function () {
					waitForRestart("restoring");
				});
			});
		}).catch(function (err) {
			box.msg.say(backupRefusal(err), "error");
		});
	}
}
